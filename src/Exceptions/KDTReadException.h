#pragma once
// Raised by the readers of user-plot records and of the older user-plot files.
#include "Exceptions/ZelvoCException.h"

class KDTReadException : public ZelvoCException {
public:
    KDTReadException(std::string file, std::string function, int line, std::string message);
    KDTReadException(const KDTReadException&) = default;
    KDTReadException& operator=(const KDTReadException&) = default;
    ~KDTReadException() override;

    // "KDTReadException : " and the base report.
    std::string getReport() const override;
};
