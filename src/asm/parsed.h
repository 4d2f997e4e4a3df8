// The result of parsing one piece of assembly text: a value or a message.
#pragma once

#include <string>
#include <utility>

namespace tovrel::asm_text {

template <typename T> struct Parsed {
    T value{};
    std::string error; // empty on success

    bool ok() const { return error.empty(); }
};

template <typename T> Parsed<T> parsed(T value) {
    return Parsed<T>{std::move(value), {}};
}

template <typename T> Parsed<T> parse_error(std::string message) {
    return Parsed<T>{T{}, std::move(message)};
}

} // namespace tovrel::asm_text
