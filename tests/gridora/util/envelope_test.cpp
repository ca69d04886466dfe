#include <gtest/gtest.h>
#include <json/reader.h>

#include <string>

#include "gridora/util/base64.h"
#include "gridora/util/envelope.h"
#include "gridora/util/seed.h"

using gridora::decriptJsonData;
using gridora::makeJsonData;

namespace {

class Envelope : public ::testing::Test {
protected:
    void TearDown() override { gridora::resetEnvelopeKey(); }

    static Json::Value parse(const std::string& text) {
        Json::Value value;
        EXPECT_TRUE(Json::Reader().parse(text, value)) << text;
        return value;
    }
};

Json::Value doorRequest() {
    Json::Value value;
    value["cmd"] = "door";
    value["ver"] = 25;
    return value;
}

// The same message enciphered independently with the build's key and a zero iv.
constexpr const char* kDoorEnvelope =
    "YDt4kXwd2m7lO9MkNhYSIhKuF/ZhW0bNNpAXEdm13Tm4O+Qq3NEiz2WMWgb+hcEi";

}  // namespace

TEST_F(Envelope, MatchesTheWireFormat) {
    EXPECT_EQ(makeJsonData(doorRequest()), kDoorEnvelope);
    EXPECT_EQ(decriptJsonData(kDoorEnvelope), "{\n   \"cmd\" : \"door\",\n   \"ver\" : 25\n}\n");
}

TEST_F(Envelope, RoundTripsValues) {
    Json::Value nested = doorRequest();
    nested["list"].append("a|b");
    nested["list"].append(-1);
    nested["text"] = std::string(3000, 'x');
    nested["utf8"] = "\xed\x95\x9c\xea\xb5\xad";
    for (const Json::Value& value : {doorRequest(), nested, Json::Value(), Json::Value("")}) {
        EXPECT_EQ(parse(decriptJsonData(makeJsonData(value))), value);
    }
}

TEST_F(Envelope, KeyIsASetting) {
    EXPECT_FALSE(gridora::setEnvelopeKey("too short"));
    EXPECT_EQ(makeJsonData(doorRequest()), kDoorEnvelope) << "a refused key changes nothing";

    ASSERT_TRUE(gridora::setEnvelopeKey("0123456789abcdef"));
    const std::string other = makeJsonData(doorRequest());
    EXPECT_NE(other, kDoorEnvelope);
    EXPECT_EQ(parse(decriptJsonData(other)), doorRequest());

    gridora::resetEnvelopeKey();
    EXPECT_EQ(decriptJsonData(kDoorEnvelope).substr(0, 1), "{");
    Json::Value ignored;
    EXPECT_FALSE(Json::Reader().parse(decriptJsonData(other), ignored))
        << "an envelope under another key does not read as JSON";
}

TEST_F(Envelope, DamagedOrOversizedEnvelopesGiveEmptyText) {
    const std::string envelope = kDoorEnvelope;
    std::string lastBlockDamaged = envelope;
    lastBlockDamaged[lastBlockDamaged.size() - 3] ^= 1;
    const std::string hugeCipher(gridora::ztutils::kSeedMaxCiphertext + 16, 'c');
    const std::string cases[] = {
        "",
        "!!!!",
        envelope.substr(0, 20),  // not whole blocks
        lastBlockDamaged,        // padding destroyed
        gridora::base64_encode(hugeCipher),
    };
    for (const auto& bad : cases) {
        EXPECT_EQ(decriptJsonData(bad), "") << bad.substr(0, 40);
    }
}

TEST_F(Envelope, OversizedValueGivesEmptyEnvelope) {
    Json::Value big;
    big["text"] = std::string(gridora::ztutils::kSeedMaxPlaintext, 'x');
    EXPECT_EQ(makeJsonData(big), "");
}
