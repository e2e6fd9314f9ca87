#pragma once
// The program's model of one connected device: it takes the sentences of the
// ports it is attached to, picks out those it understands, keeps the latest
// values with the moment they arrived, and tells its observers at once.
//
// Each instrument has a registry key below the product key holding the numbers
// of its two ports, "com port no" and "com port2 no" (0 the simulated port, 1-16
// COM1-COM16, -1 none). Both ports feed the same parser, a port that both
// slots hold once; output goes to the first port only.
#include "ComPort/ComPortClient.h"

#include <string>
#include <string_view>
#include <vector>

class Instrument : public ComPortClient {
public:
    // regID: the full registry key path of the instrument.
    explicit Instrument(const std::string& regID);
    // Detaches from both ports.
    ~Instrument() override;
    Instrument(const Instrument&) = delete;
    Instrument& operator=(const Instrument&) = delete;

    // The first port, or none.
    ComPort* getComPort() const { return comPort; }
    // "com port no" / "com port2 no", -1 when they cannot be read.
    int readComPortNo() const;
    int readComPort2No() const;
    // Detaches from the slot's old port, attaches to the new one and stores its
    // number (-1 for none); a port the other slot holds stays attached once.
    void setComPort(ComPort* port);
    void setComPort2(ComPort* port);

    // A port being destroyed: every slot that holds it is cleared, without
    // detaching and without writing the registry.
    void comPortClosing(ComPort* port) override;
    const std::string& getRegID() const override { return regID; }

protected:
    std::string regID;
    ComPort* comPort = nullptr;
    ComPort* comPort2 = nullptr;
};

// The program's factor from kilometres per hour to knots: the one the instruments
// have always used, not 1/1.852, so stored and shown speeds stay as they were.
inline constexpr double KilometresPerHourToKnots = 0.5399999568;

// "SOFTWARE\Zelvo\Zelvo-C III\" followed by the key name.
std::string instrumentRegistryKey(const std::string& keyName);

// The text of field index without the line end that the last field of a sentence
// without checksum still carries; empty when the field is missing.
std::string_view nmeaField(const std::vector<std::string>& fields, std::size_t index);

// The number in field index: false when the field is missing, empty, not wholly a
// number (a ',' counts as the decimal point) or not finite.
bool nmeaFieldToDouble(const std::vector<std::string>& fields, std::size_t index, double& value);
