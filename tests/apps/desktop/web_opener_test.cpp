#include "apps/desktop/web_opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "engine2d/testing/TempFolder.h"
#include "tests/support/file_bytes.h"

namespace gridora::desktop {
namespace {

TEST(WebOpener, AcceptsOnlyHttpAndHttpsAddresses) {
    struct Case {
        const char* url;
        bool accepted;
    };
    const Case cases[] = {
        {"http://example.org", true},    {"https://example.org/a/b?c=d#e", true},
        {"HTTPS://EXAMPLE.ORG", true},   {"https://host:8080", true},
        {"ftp://example.org", false},    {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},  {"--help", false},
        {" https://example.org", false}, {"https://", false},
        {"https:///path", false},        {"https://a b", false},
        {"https://a\nb", false},         {"https://a\tb", false},
        {"https://a\x7f", false},        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isWebAddress(c.url), c.accepted) << c.url;
    }
}

class OpenerProgram : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(program_) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$0.args\"\n";
        chmod(program_.c_str(), 0700);
    }

    std::string argsSeen() const { return filebytes::fileBytes(program_ + ".args"); }

    engine2d::testing::TempFolder temp_;
    const std::string folder_ = temp_.path().string();
    const std::string program_ = folder_ + "/opener";
};

TEST_F(OpenerProgram, GetsTheAddressAsOneArgumentWithNoShellInBetween) {
    const std::string url = "https://example.org/$(touch${IFS}pwned);x=`id`|y&z";
    const pid_t pid = startOpener(program_, url);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(argsSeen(), "1\n" + url + "\n");
    struct stat info {};
    EXPECT_NE(stat((folder_ + "/pwned").c_str(), &info), 0);
    EXPECT_NE(stat("pwned", &info), 0);
}

TEST_F(OpenerProgram, IsNotStartedForOtherAddressesOrMissingPrograms) {
    EXPECT_EQ(startOpener(program_, "file:///etc/passwd"), 0);
    EXPECT_EQ(argsSeen(), "");
    EXPECT_EQ(startOpener(folder_ + "/no-such-opener", "https://example.org"), 0);
    EXPECT_FALSE(openWebAddress(folder_ + "/no-such-opener", "https://example.org"));
}

}  // namespace
}  // namespace gridora::desktop
