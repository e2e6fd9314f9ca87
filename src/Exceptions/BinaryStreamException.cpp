/*
 * Builds the exception for the binary input stream: the base class takes over location and
 * message, the constructor then records the creation, and getReport puts the class name before the
 * base report.
 */
#include "Exceptions/BinaryStreamException.h"

#include <utility>

BinaryStreamException::BinaryStreamException(std::string file, std::string function, int line, std::string message)
    : ZelvoCException(std::move(file), std::move(function), line, std::move(message)) {
    logCreated("ZelvoCLibrary/Exceptions/BinaryStreamException", "BinaryStreamException::BinaryStreamException", 17);
}

BinaryStreamException::~BinaryStreamException() = default;

std::string BinaryStreamException::getReport() const {
    return "BinaryStreamException : " + ZelvoCException::getReport();
}
