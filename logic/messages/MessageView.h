#pragma once

// Named views over the parameter words of Inner_Msg_t. A view lists its fields once, each with the
// word it occupies, so a sender and its receiver agree on a layout by name instead of by number.
// WriteMsg sets only the view's words (the rest of the zeroed message stays as it is); ReadMsg
// takes them out again. The views of each module family are in the headers beside this one.

#include "InnerMsg.h"

#include <cstdint>
#include <tuple>
#include <type_traits>

// One field of a view and the parameter word (0 to 10) that carries it.
template <typename View, typename Field>
struct MsgWord
{
    Field View::*member;
    int word;
};

template <typename View, typename Field>
constexpr MsgWord<View, Field> Word(int word, Field View::*member)
{
    static_assert(std::is_integral_v<Field> || std::is_enum_v<Field>, "a message word holds an integer");
    return MsgWord<View, Field>{member, word};
}

template <typename View>
void WriteMsg(const View& view, Inner_Msg_t& msg)
{
    const auto writeOne = [&](const auto& field) {
        msg.nParam[field.word] = static_cast<int32_t>(view.*(field.member));
    };
    std::apply([&](const auto&... field) { (writeOne(field), ...); }, View::Words());
}

template <typename View>
View ReadMsg(const Inner_Msg_t& msg)
{
    View view;
    const auto readOne = [&](const auto& field) {
        using Field = std::remove_reference_t<decltype(view.*(field.member))>;
        if constexpr (std::is_same_v<Field, bool>)
            view.*(field.member) = msg.nParam[field.word] != 0;
        else
            view.*(field.member) = static_cast<Field>(msg.nParam[field.word]);
    };
    std::apply([&](const auto&... field) { (readOne(field), ...); }, View::Words());
    return view;
}

// The convention of most messages: the device in word 6.
struct DeviceMsg
{
    int32_t deviceId = 0;

    static constexpr auto Words() { return std::make_tuple(Word(6, &DeviceMsg::deviceId)); }
};

// The convention of most messages: the channel in word 0 and the device in word 6.
struct ChannelMsg
{
    int32_t channel = 0;
    int32_t deviceId = 0;

    static constexpr auto Words()
    {
        return std::make_tuple(Word(0, &ChannelMsg::channel), Word(6, &ChannelMsg::deviceId));
    }
};
