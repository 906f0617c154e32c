// Expected: a value or an error description; how Paneforge reports failure instead of throwing.
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

struct Error {
    std::string description;
};

template <typename T> class Expected {
public:
    Expected(T value)
        : m_state(std::in_place_index<0>, std::move(value)) {}
    Expected(Error error)
        : m_state(std::in_place_index<1>, std::move(error)) {}

    bool hasValue() const { return m_state.index() == 0; }
    explicit operator bool() const { return hasValue(); }

    const T& value() const {
        assert(hasValue());
        return std::get<0>(m_state);
    }
    T& value() {
        assert(hasValue());
        return std::get<0>(m_state);
    }
    const Error& error() const {
        assert(!hasValue());
        return std::get<1>(m_state);
    }

private:
    std::variant<T, Error> m_state;
};

// Success without a value.
struct Done {};
