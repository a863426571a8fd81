// ASCII case folding for any character type (char, bytes, UTF-16 units, code
// points). Only A-Z and a-z change, whatever the locale: names, mnemonics and
// accelerator keys fold the same way on every machine, and no byte of a UTF-8
// sequence is ever touched.
#pragma once

namespace platform::ascii {

template <typename C>
constexpr C ToLower(C c) {
    return c >= C{'A'} && c <= C{'Z'} ? static_cast<C>(c - C{'A'} + C{'a'}) : c;
}

template <typename C>
constexpr C ToUpper(C c) {
    return c >= C{'a'} && c <= C{'z'} ? static_cast<C>(c - C{'a'} + C{'A'}) : c;
}

template <typename C>
constexpr bool EqualIgnoringCase(C a, C b) {
    return ToLower(a) == ToLower(b);
}

static_assert(ToLower('Q') == 'q' && ToLower('[') == '[' && ToUpper(U'z') == U'Z' && ToUpper('@') == '@');

}  // namespace platform::ascii
