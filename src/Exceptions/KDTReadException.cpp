/*
 * Builds the exception for user-plot reading: the base class keeps location and message,
 * logCreated then records the creation, and getReport prefixes the class name to the base report.
 */
#include "Exceptions/KDTReadException.h"

#include <utility>

KDTReadException::KDTReadException(std::string file, std::string function, int line, std::string message)
    : ZelvoCException(std::move(file), std::move(function), line, std::move(message)) {
    logCreated("ZelvoCLibrary/Exceptions/KDTReadException", "KDTReadException::KDTReadException", 17);
}

KDTReadException::~KDTReadException() = default;

std::string KDTReadException::getReport() const { return "KDTReadException : " + ZelvoCException::getReport(); }
