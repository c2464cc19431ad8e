#include <gtest/gtest.h>

#include "app/WebAddress.h"
#include "content/OurUtils.h"

using namespace tav;

TEST(EncodeWebAddress, PlainAddressKeepsItsParts) {
    EXPECT_EQ(EncodeWebAddress("http://www.example.org/a/b/page.html?x=1&y=2"),
              "http://www.example.org/a/b/page.html?x=1&y=2");
    EXPECT_EQ(EncodeWebAddress("http://www.example.org"), "http://www.example.org/");
    EXPECT_EQ(EncodeWebAddress("http://www.example.org/"), "http://www.example.org/");
}

TEST(EncodeWebAddress, UserAndPasswordAreDroppedPortsKept) {
    EXPECT_EQ(EncodeWebAddress("http://ann:secret@host.example:8080/x/y.html"), "http://host.example:8080/x/y.html");
    EXPECT_EQ(EncodeWebAddress("http://host.example:/x"), "http://host.example/x");
}

TEST(EncodeWebAddress, BackslashesBecomeSlashes) {
    EXPECT_EQ(EncodeWebAddress("http://host\\dir\\file.htm"), "http://host/dir/file.htm");
}

TEST(EncodeWebAddress, PathAndQueryEncodeDifferentCharacters) {
    // In the path a plus and a space are encoded; in the query the plus stays
    // and the brackets are encoded.
    EXPECT_EQ(EncodeWebAddress("http://h/my dir/a+b.html?q=a+b [c]"),
              "http://h/my%20dir/a%2Bb.html?q=a+b%20%5Bc%5D");
    // Text is UTF-8: each byte of a character beyond ASCII is encoded, in the
    // path and in the query alike (a lone byte left raw would break the address).
    EXPECT_EQ(EncodeWebAddress("http://h/caf\xC3\xA9.html?w=caf\xC3\xA9"), "http://h/caf%C3%A9.html?w=caf%C3%A9");
    EXPECT_EQ(EncodeWebAddress("http://h/\xE2\x80\x93?\xE2\x80\x93"), "http://h/%E2%80%93?%E2%80%93");
}

TEST(EncodeWebAddress, AnEqualsSignStartsTheQueryWhenThereIsNoQuestionMark) {
    EXPECT_EQ(EncodeWebAddress("http://h/dir/page&rng=AKG"), "http://h/dir/page&rng=AKG");
    EXPECT_EQ(EncodeWebAddress("http://h/dir/a b=c d"), "http://h/dir/a%20b=c%20d");
}

TEST(EncodeWebAddress, FragmentsAreDropped) {
    EXPECT_EQ(EncodeWebAddress("http://h/a/page.html#top"), "http://h/a/page.html");
    EXPECT_EQ(EncodeWebAddress("http://h/a/page.html?x=1#top"), "http://h/a/page.html?x=1");
}

TEST(EncodeWebAddress, EmptySchemeOrHostIsAnError) {
    try {
        EncodeWebAddress("www.example.org/x");
        FAIL();
    } catch (const EProgramError& e) {
        EXPECT_STREQ(e.what(), "Protocol field is empty");
    }
    try {
        EncodeWebAddress("http:///x");
        FAIL();
    } catch (const EProgramError& e) {
        EXPECT_STREQ(e.what(), "Host field is empty");
    }
}

TEST(BuildWebAddress, FillsEveryPlaceholderInAnyCase) {
    TWebParams p;
    p.TargetLanguage = 3;
    p.HelpLanguage = 12;
    p.OsName = "LINUX";
    p.OsMajor = 6;
    p.OsMinor = 1;
    EXPECT_EQ(BuildWebAddress("www.example.org/info.html?[[RNG]]&[[trg]]&[[Src]]&[[os]]&again=[[trg]]", p),
              "http://www.example.org/info.html?rng=AKG&trg=003&src=012&os=LINUX6.1&again=trg=003");
}

TEST(WithWebScheme, OnlyAnAddressWithoutASchemeGetsHttp) {
    EXPECT_EQ(WithWebScheme("www.example.org/a.html"), "http://www.example.org/a.html");
    EXPECT_EQ(WithWebScheme("https://www.example.org"), "https://www.example.org");
    EXPECT_EQ(WithWebScheme("file:///home/ann/a.html"), "file:///home/ann/a.html");
}
