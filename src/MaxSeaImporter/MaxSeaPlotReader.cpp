/*
 * Decides which reader the importer runs on: the installed one when the pointer is set, otherwise
 * a fallback, built on first use, that refuses every load and reports kPtfReaderUnavailable.
 */
#include "MaxSeaImporter/MaxSeaPlotReader.h"

namespace {

// Not owned, so whoever installs a reader must set this back to null before destroying it.
MaxSeaPlotReader* installedReader = nullptr;

} // namespace

MaxSeaPlotReader::~MaxSeaPlotReader() = default;

int UnavailableMaxSeaPlotReader::PTFP_Load(std::FILE*) { return 0; }

int UnavailableMaxSeaPlotReader::PTFP_GetHeader(std::uint8_t*) { return 0; }

int UnavailableMaxSeaPlotReader::PTFP_GetNextObject(std::uint8_t*) { return 0; }

int UnavailableMaxSeaPlotReader::PTFP_GetNextPoint(std::uint8_t*) { return 0; }

std::uint32_t UnavailableMaxSeaPlotReader::PTFP_GetLastError() { return kPtfReaderUnavailable; }

void UnavailableMaxSeaPlotReader::PTFP_Unload() {}

MaxSeaPlotReader& getMaxSeaPlotReader() {
    static UnavailableMaxSeaPlotReader standIn;
    return installedReader ? *installedReader : standIn;
}

void setMaxSeaPlotReader(MaxSeaPlotReader* reader) { installedReader = reader; }
