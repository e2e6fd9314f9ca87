#pragma once
// A value that may be missing: null until a value is stored, shown as " - "
// while null.
#include "Utility/StringUtility.h"

#include <string>

template <class T>
class NullValue {
public:
    NullValue() = default;
    explicit NullValue(const T& v) : value(v), isNull(false) {}
    virtual ~NullValue() = default;
    NullValue(const NullValue&) = default;
    NullValue& operator=(const NullValue&) = default;

    NullValue& operator=(const T& v) {
        set(v);
        return *this;
    }
    void set(const T& v) {
        value = v;
        isNull = false;
    }
    void setNull() { isNull = true; }
    const T& getValue() const { return value; }
    bool getIsNull() const { return isNull; }

    // " - " while null, else the value with that many decimals.
    std::string toString(int decimals) const {
        return isNull ? std::string(" - ") : formatDouble(static_cast<double>(value), decimals, 0, 0);
    }

    bool operator==(const NullValue& other) const {
        return isNull == other.isNull && (isNull || value == other.value);
    }

    T value {};
    bool isNull = true;
};
