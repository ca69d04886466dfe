#include <gtest/gtest.h>

#include <string>

#include "gridora/util/uvar_encrypt.h"

using gridora::UVarEncrypt;

TEST(UVarEncrypt, IntegersAsSignedDecimalText) {
    UVarEncrypt store;
    EXPECT_EQ(store.GetVarInt32("SVDT_WIN"), 0);
    store.SetVarInt32("SVDT_WIN", -1);
    EXPECT_EQ(store.GetVarInt32("SVDT_WIN"), -1);
    EXPECT_EQ(store.GetVarString("SVDT_WIN"), "-1");
    store.SetVarInt32("MIN", INT32_MIN);
    store.SetVarInt32("MAX", INT32_MAX);
    EXPECT_EQ(store.GetVarInt32("MIN"), INT32_MIN);
    EXPECT_EQ(store.GetVarInt32("MAX"), INT32_MAX);
}

TEST(UVarEncrypt, Int32ReadsLeadingDigitsOnly) {
    const std::pair<const char*, int32_t> cases[] = {
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"+7", 7},
        {"42abc", 42},
        {"-12x3", -12},
        {" 5", 0},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
    };
    UVarEncrypt store;
    for (const auto& [text, value] : cases) {
        store.SetVarString("K", text);
        EXPECT_EQ(store.GetVarInt32("K"), value) << '"' << text << '"';
    }
}

TEST(UVarEncrypt, BytesReplaceAndEmptyValues) {
    UVarEncrypt store;
    const char bytes[] = {'a', '\0', 'b'};
    store.SetVar("BIN", bytes, sizeof bytes);
    EXPECT_EQ(store.GetVar("BIN"), std::string(bytes, sizeof bytes));

    store.SetVarString("NAME", "first");
    store.SetVarString("NAME", "second");
    EXPECT_EQ(store.GetVarString("NAME"), "second");
    EXPECT_EQ(store.encodedEntries().size(), 2u);

    store.SetVarString("NAME", std::string("cut\0here", 8));
    EXPECT_EQ(store.GetVarString("NAME"), "cut") << "a text ends at its NUL";

    store.SetVarString("NAME", "");
    EXPECT_EQ(store.GetVarString("NAME"), "");
    EXPECT_EQ(store.GetVarString("ABSENT"), "");
}

TEST(UVarEncrypt, MapHoldsOnlyEncodedText) {
    UVarEncrypt store;
    store.SetVarString("SVDT_WIN", "1234");
    store.SetVarString("SVR_LANG", "SVR_LANG");
    ASSERT_EQ(store.encodedEntries().count("U1ZEVF9XSU4="), 1u);
    EXPECT_EQ(store.encodedEntries().at("U1ZEVF9XSU4="), "MTIzNA==");
    for (const auto& [key, value] : store.encodedEntries()) {
        for (const char* plain : {"SVDT_WIN", "1234", "SVR_LANG"}) {
            EXPECT_EQ(key.find(plain), std::string::npos);
            EXPECT_EQ(value.find(plain), std::string::npos);
        }
    }
}
