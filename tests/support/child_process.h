#pragma once
// A test's helper program in a process of its own, its standard input and output on pipes: the
// test writes it lines and reads what it says. The process is killed and reaped when the object
// goes, unless it has ended and been waited for.

#include <sys/types.h>

#include <string>
#include <vector>

namespace child {

class ChildProcess {
public:
    // Starts program with args after its name; started() tells whether it runs.
    ChildProcess(const std::string& program, const std::vector<std::string>& args);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // line and a line break on the child's input; false once it takes no more.
    bool writeLine(const std::string& line);
    // The read end of the child's output, closed with the object.
    int output() const { return output_; }
    // Waits for the child to end by itself.
    void wait();
    // Ends the child at once, as a crash does.
    void kill();

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
};

}  // namespace child
