#pragma once

#include <json/value.h>

#include <string>
#include <string_view>

namespace gridora {

// The cipher envelope of the game-data server's messages: styled JSON text, SEED-CBC under the
// envelope key with a zero iv, then base64.
//
// The envelope key is a process-wide setting that must equal the server's. It starts at the
// build's default; the application may replace it at start. It is never printed or logged.
inline constexpr std::size_t kEnvelopeKeySize = 16;
// False (and the key unchanged) unless key is exactly kEnvelopeKeySize bytes.
bool setEnvelopeKey(std::string_view key);
void resetEnvelopeKey();

// The envelope of value, or an empty text when its styled text is too long to encrypt.
std::string makeJsonData(const Json::Value& value);
// The JSON text inside an envelope, or an empty text when the envelope does not decode, is not
// whole blocks, is too long or does not decrypt under the key to validly padded text.
std::string decriptJsonData(std::string_view envelope);

}  // namespace gridora
