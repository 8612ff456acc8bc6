// The code of an RTMP server's status message, as nginx-rtmp and the relay write them, and of
// bodies no server should send: every cut of a message, other methods and shapes, deep nesting.
#include "AmfStatusMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Body = std::string;

Body Short(const std::string& text)
{
    return Body{static_cast<char>(text.size() >> 8), static_cast<char>(text.size())} + text;
}

Body String(const std::string& text)
{
    return "\x02" + Short(text);
}

Body Number()
{
    return Body("\x00\x40\x08\x00\x00\x00\x00\x00\x00", 9);
}

Body Member(const std::string& name, const Body& value)
{
    return Short(name) + value;
}

Body End()
{
    return Body("\x00\x00\x09", 3);
}

Body Object(const std::vector<Body>& members)
{
    Body body = "\x03";
    for (const Body& member : members)
        body += member;
    return body + End();
}

Body Info(const std::string& code)
{
    return Object({Member("level", String("status")), Member("code", String(code)),
                   Member("description", String("Started playing stream."))});
}

// An onStatus invoke as servers send it: method, transaction number, null, the information.
Body OnStatus(const Body& info)
{
    return String("onStatus") + Number() + Body("\x05", 1) + info;
}

struct Reading
{
    bool status = false;
    std::string code;
};

Reading Read(const Body& body, const char* method, int objectIndex)
{
    Reading reading;
    reading.code = "left over";
    reading.status = AmfStatusCode(reinterpret_cast<const uint8_t*>(body.data()), body.size(), method, objectIndex,
                                   reading.code);
    return reading;
}

TEST(AmfStatusMessage, ReadsTheCodeOfStatusMessages)
{
    const Reading start = Read(OnStatus(Info("NetStream.Play.Start")), "onStatus", 3);
    EXPECT_TRUE(start.status);
    EXPECT_EQ(start.code, "NetStream.Play.Start");

    const Reading complete = Read(String("onPlayStatus") + Info("NetStream.Play.Complete"), "onPlayStatus", 1);
    EXPECT_TRUE(complete.status);
    EXPECT_EQ(complete.code, "NetStream.Play.Complete");
}

TEST(AmfStatusMessage, OtherMessagesAreNoStatus)
{
    const Body start = OnStatus(Info("NetStream.Play.Start"));
    EXPECT_FALSE(Read(start, "onPlayStatus", 3).status);
    EXPECT_FALSE(Read(start, "onStatus", 1).status); // a number there
    EXPECT_FALSE(Read(start, "onStatus", 4).status); // past the values
    EXPECT_TRUE(Read(start, "onStatus", 3).status);
    EXPECT_EQ(Read(start, "onPlayStatus", 3).code, "");
    // A code that is no string, or one inside another object, is none.
    const Reading number = Read(OnStatus(Object({Member("code", Number())})), "onStatus", 3);
    EXPECT_TRUE(number.status);
    EXPECT_EQ(number.code, "");
    const Reading nested =
        Read(OnStatus(Object({Member("details", Object({Member("code", String("NetStream.Play.Start"))}))})),
             "onStatus", 3);
    EXPECT_TRUE(nested.status);
    EXPECT_EQ(nested.code, "");
}

TEST(AmfStatusMessage, EveryCutOfAMessageIsRefused)
{
    const Body start = OnStatus(Info("NetStream.Play.Start"));
    ASSERT_TRUE(AmfBodyWhole(reinterpret_cast<const uint8_t*>(start.data()), start.size()));
    // Cut between its values, a body is whole values all the same, but no status message.
    const size_t method = String("onStatus").size();
    const std::vector<size_t> betweenValues = {0, method, method + Number().size(), method + Number().size() + 1};
    for (size_t length = 0; length < start.size(); ++length) {
        const Reading cut = Read(start.substr(0, length), "onStatus", 3);
        EXPECT_FALSE(cut.status) << length;
        EXPECT_EQ(cut.code, "") << length;
        const bool between = std::find(betweenValues.begin(), betweenValues.end(), length) != betweenValues.end();
        EXPECT_EQ(AmfBodyWhole(reinterpret_cast<const uint8_t*>(start.data()), length), between) << length;
    }
}

TEST(AmfStatusMessage, DeepNestingIsRefusedWithoutExhaustingTheStack)
{
    // Each level an object whose one member holds the next: deep enough to overflow any stack
    // that a level per call would take.
    constexpr int kDepth = 200000;
    Body info;
    for (int depth = 0; depth < kDepth; ++depth)
        info += "\x03" + Short("a");
    info += Object({Member("code", String("NetStream.Play.Start"))});
    for (int depth = 0; depth < kDepth; ++depth)
        info += End();
    EXPECT_FALSE(Read(OnStatus(info), "onStatus", 3).status);
    EXPECT_FALSE(AmfBodyWhole(reinterpret_cast<const uint8_t*>(info.data()), info.size()));
    // Nesting as deep as servers' replies go is read.
    EXPECT_TRUE(Read(OnStatus(Object({Member("a", Object({Member("b", Object({}))}))})), "onStatus", 3).status);
    // A strict array that counts more values than the body holds.
    EXPECT_FALSE(Read(OnStatus(Body("\x0A\xFF\xFF\xFF\xFF\x05", 6)), "onStatus", 3).status);
}

// Metadata with count values (a key-frame index's numbers, or small values by the million).
Body Metadata(size_t count, const Body& value)
{
    Body body = String("onMetaData") + "\x08" + Body(4, '\0');
    for (size_t i = 0; i < count; ++i)
        body += Member("a", value);
    return body + End();
}

bool Decodable(const Body& body)
{
    return AmfBodyDecodable(reinterpret_cast<const uint8_t*>(body.data()), body.size());
}

TEST(AmfStatusMessage, OnlyBodiesTheLibraryDecodesAtOnceAreDecodable)
{
    // The method and the array are values too.
    const size_t fitting = kAmfDecodableValuesLimit - 2;
    const Body boolean("\x01\x00", 2);
    EXPECT_TRUE(Decodable(Metadata(fitting, boolean)));
    EXPECT_FALSE(Decodable(Metadata(fitting + 1, boolean)));
    const Body many = Metadata(1400000, boolean);
    EXPECT_TRUE(AmfBodyWhole(reinterpret_cast<const uint8_t*>(many.data()), many.size()));
    EXPECT_FALSE(Decodable(many));
    // Values nested in a strict array count as well.
    Body array = String("onMetaData") + "\x0A\x00\x00\x20\x00";
    for (int i = 0; i < 0x2000; ++i)
        array += "\x05";
    EXPECT_FALSE(Decodable(array));
    // Bytes: numbers up to the size bound, and one past it.
    const Body number = Number();
    const size_t overhead = Metadata(0, number).size();
    const size_t perValue = Member("a", number).size();
    const size_t numbers = (kAmfDecodableLimit_bytes - overhead) / perValue;
    ASSERT_LT(numbers, fitting);
    EXPECT_TRUE(Decodable(Metadata(numbers, number)));
    Body over = Metadata(numbers, number);
    over.insert(0, String(std::string(kAmfDecodableLimit_bytes - over.size() + 1 - 3, 'x')));
    ASSERT_EQ(over.size(), kAmfDecodableLimit_bytes + 1);
    EXPECT_FALSE(Decodable(over));
    // A status message is decodable as ever, a cut one is not.
    const Body start = OnStatus(Info("NetStream.Play.Start"));
    EXPECT_TRUE(Decodable(start));
    EXPECT_FALSE(Decodable(start.substr(0, start.size() - 1)));
}

} // namespace
