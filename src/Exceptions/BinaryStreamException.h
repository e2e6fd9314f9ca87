#pragma once
// Raised by the binary input stream when a text runs into the end of the data.
#include "Exceptions/ZelvoCException.h"

class BinaryStreamException : public ZelvoCException {
public:
    BinaryStreamException(std::string file, std::string function, int line, std::string message);
    BinaryStreamException(const BinaryStreamException&) = default;
    BinaryStreamException& operator=(const BinaryStreamException&) = default;
    ~BinaryStreamException() override;

    // "BinaryStreamException : " and the base report.
    std::string getReport() const override;
};
