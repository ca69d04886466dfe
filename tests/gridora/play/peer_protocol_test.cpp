#include "gridora/play/peer_protocol.h"

#include <gtest/gtest.h>

#include <string>

#include "gridora/util/json_text.h"

namespace gridora::peer {
namespace {

TEST(PeerProtocolTest, CommandsAreReadWithoutRegardToCaseAndWrittenAsNamed) {
    const std::optional<Message> ack = parse(R"({"command": "MSG_MAIN_TRUNEND_ACK", "n": 3})");
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->command, Command::TurnEndAck);
    const std::optional<Message> back = parse(text(Command::TurnEndAck));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->command, Command::TurnEndAck);
    EXPECT_NE(text(Command::TurnEndAck).find("\"msg_main_trunend_Ack\""), std::string::npos);

    for (const std::string& dropped :
         {std::string(R"({"command": "msg_main_nothing"})"), std::string(R"("ping")"),
          std::string(R"(["ping"])"), std::string("{"),
          R"({"command": "ping", "pad": ")" + std::string(kMaxMessageBytes, 'x') + R"("})"}) {
        EXPECT_FALSE(parse(dropped)) << dropped.substr(0, 40);
    }
}

TEST(PeerProtocolTest, CountsAndCellsAreWholeNumbersInRange) {
    Json::Value body;
    ASSERT_TRUE(json::parse(R"({"a": 3, "b": 3.0, "c": "3", "d": -1, "e": 15, "f": true,
                                "g": 4294967296, "x": 14, "y": 0})",
                            body));
    EXPECT_EQ(countMember(body, "a"), 3);
    EXPECT_EQ(countMember(body, "b"), -1);
    EXPECT_EQ(countMember(body, "c"), -1);
    EXPECT_EQ(countMember(body, "d"), -1);
    EXPECT_EQ(countMember(body, "e", 15), -1);
    EXPECT_EQ(countMember(body, "f"), -1);
    EXPECT_EQ(countMember(body, "g"), -1);
    EXPECT_EQ(countMember(body, "missing"), -1);
    EXPECT_EQ(countMember(Json::Value("x"), "a"), -1);
    const std::optional<BoardCell> cell = moveCell(body, 15);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->row, 0);
    EXPECT_EQ(cell->column, 14);
    EXPECT_FALSE(moveCell(body, 14));
}

TEST(PeerProtocolTest, PingQualityByTheAnswersDelay) {
    const std::pair<int64_t, int> table[] = {{-5, 4},   {0, 4},    {500, 4},  {501, 3},
                                             {750, 3},  {1000, 3}, {1001, 2}, {3000, 2},
                                             {3001, 1}, {5000, 1}, {5001, 0}, {6000, 0}};
    for (const auto& [ms, quality] : table) {
        EXPECT_EQ(pingQuality(ms), quality) << ms;
    }
}

TEST(PeerProtocolTest, OnlyCountryCodesNameAFlag) {
    const std::pair<const char*, const char*> table[] = {
        {"JP", "jp"}, {"kr", "kr"}, {"COM", "com"}, {"", ""},   {"j", ""},
        {"jpn", ""},  {"../", ""},  {"j/", ""},     {"1a", ""}, {"\xc3\xa9x", ""}};
    for (const auto& [country, flag] : table) {
        EXPECT_EQ(flagCountry(country), flag) << country;
    }
}

TEST(PeerProtocolTest, ShownTextIsCappedValidUtf8WithoutControls) {
    EXPECT_EQ(shownName("Ann"), "Ann");
    EXPECT_EQ(shownName(std::string(50, 'a')), std::string(kMaxShownNameChars, 'a'));
    EXPECT_EQ(shownName("a\nb\tc\x7f"), "abc");
    // Characters, not bytes, are counted; a broken sequence is left out.
    EXPECT_EQ(shownText("\xed\x95\x9c\xea\xb8\x80\xea\xb8\x80", 2), "\xed\x95\x9c\xea\xb8\x80");
    EXPECT_EQ(shownText("a\xc3(b\xff", 10), "a(b");
    EXPECT_EQ(shownText("\xe2\x82", 10), "");
}

}  // namespace
}  // namespace gridora::peer
