#pragma once
// The outside reader of MaxSea plot files (".ptf"): it hands out the file's
// objects one by one, each followed by its points, as fixed-size records. The
// importer reaches it only through this interface. The reader library does not
// exist on this system, so the program's reader is a stand-in that refuses every
// file; tests install a reader of their own.
#include <cstddef>
#include <cstdint>
#include <cstdio>

inline constexpr std::size_t kPtfObjectRecordSize = 124;
inline constexpr std::size_t kPtfPointRecordSize = 480;
// The header buffer handed to PTFP_GetHeader; its content is not used.
inline constexpr std::size_t kPtfHeaderSize = 1024;

// The reader's last status after the last point of an object.
inline constexpr std::uint32_t kPtfEndOfPoints = 0x20005000u;
// The reader's last status when an object could not be read.
inline constexpr std::uint32_t kPtfObjectReadError = 0x20004002u;
// The stand-in's status: no reader library on this system.
inline constexpr std::uint32_t kPtfReaderUnavailable = 0x20000001u;

class MaxSeaPlotReader {
public:
    virtual ~MaxSeaPlotReader();

    // Nonzero when the open plot file was accepted.
    virtual int PTFP_Load(std::FILE* file) = 0;
    // Nonzero when the file header was read into the buffer (kPtfHeaderSize bytes).
    virtual int PTFP_GetHeader(std::uint8_t* header) = 0;
    // 1 when the next object was read into the 124-byte record.
    virtual int PTFP_GetNextObject(std::uint8_t* objectRecord) = 0;
    // 1 when the next point of the current object was read into the 480-byte record.
    virtual int PTFP_GetNextPoint(std::uint8_t* pointRecord) = 0;
    virtual std::uint32_t PTFP_GetLastError() = 0;
    // Releases the reader state of the loaded file.
    virtual void PTFP_Unload() = 0;
};

// The program's reader: there is no plot-file reader library on this system, so
// it accepts no file and reads nothing.
class UnavailableMaxSeaPlotReader : public MaxSeaPlotReader {
public:
    int PTFP_Load(std::FILE* file) override;
    int PTFP_GetHeader(std::uint8_t* header) override;
    int PTFP_GetNextObject(std::uint8_t* objectRecord) override;
    int PTFP_GetNextPoint(std::uint8_t* pointRecord) override;
    std::uint32_t PTFP_GetLastError() override;
    void PTFP_Unload() override;
};

// The process-wide reader (the stand-in unless another one was installed).
MaxSeaPlotReader& getMaxSeaPlotReader();
// Installs a reader the caller keeps alive; null puts the stand-in back.
void setMaxSeaPlotReader(MaxSeaPlotReader* reader);
