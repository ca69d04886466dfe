#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace gridora {

// In-memory key-value store that holds keys and values only base64-encoded, so that neither
// shows up as plain text or a plain integer in memory. Not synchronised.
class UVarEncrypt {
public:
    UVarEncrypt() = default;
    UVarEncrypt(const UVarEncrypt&) = default;
    UVarEncrypt& operator=(const UVarEncrypt&) = default;
    UVarEncrypt(UVarEncrypt&&) = default;
    UVarEncrypt& operator=(UVarEncrypt&&) = default;
    virtual ~UVarEncrypt() = default;

    // Stores length bytes under key, replacing an earlier value.
    void SetVar(std::string_view key, const void* bytes, std::size_t length);
    // Stores the characters of text up to its NUL (none for a null pointer).
    void SetVarString(std::string_view key, const char* text);
    void SetVarString(std::string_view key, const std::string& text) {
        SetVarString(key, text.c_str());
    }
    void SetVarInt32(std::string_view key, int32_t value);

    // The stored bytes, or an empty string when key is absent.
    std::string GetVar(std::string_view key) const;
    std::string GetVarString(std::string_view key) const;
    // The value's leading decimal digits with an optional sign, saturated to the 32-bit range;
    // 0 when absent, empty or not numeric.
    int32_t GetVarInt32(std::string_view key) const;

    // Encoded key to encoded value, ordered by the encoded keys' bytes.
    const std::map<std::string, std::string>& encodedEntries() const { return m_vars; }

private:
    std::map<std::string, std::string> m_vars;
};

}  // namespace gridora
