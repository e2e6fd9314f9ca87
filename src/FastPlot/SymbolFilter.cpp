/*
 * Keeps symbol-changing rules keyed by the symbol they replace, stores them as text lines and
 * applies them to a point. Rules enter the map through addRule, also those that read parses, so a
 * symbol has at most one rule and the first one added stays. The text that write produces has the
 * six fields that read scans back. FastPoint::applySymbolFilter looks up the point's own symbol,
 * tests the colour condition and only then changes the point.
 */
#include "FastPlot/SymbolFilter.h"

#include "FastPlot/DosColors.h"
#include "FastPlot/FastPoint.h"
#include "Exceptions/Logger.h"
#include "Utility/BoundedFileReading.h"
#include "Utility/FileUtility.h"
#include "platform/TempFile.h"

#include <cstdio>
#include <fstream>

bool SymbolFilter::addRule(const SymbolFilterRule& rule) { return rules.emplace(rule.fromSymbol, rule).second; }

void SymbolFilter::removeRule(std::uint8_t fromSymbol) { rules.erase(fromSymbol); }

const SymbolFilterRule* SymbolFilter::findRule(std::uint8_t fromSymbol) const {
    auto found = rules.find(fromSymbol);
    // Points into the map, so it holds until this rule is removed or the rules are cleared; adding
    // other rules does not move it.
    return found == rules.end() ? nullptr : &found->second;
}

bool SymbolFilter::write(const std::string& path) const {
    std::string text;
    for (const auto& [symbol, rule] : rules) {
        // The longest line has 51 characters and fits: two symbols of 3, two kinds of up to 11
        // with the sign, two colours of 6, five separators of 2 and the line end.
        char line[96];
        // Only the three colour bytes are written, so the six hex digits read back.
        std::snprintf(line, sizeof line, "%d, %d, %d, %d, %06x, %06x\n", static_cast<int>(rule.fromSymbol),
                      static_cast<int>(rule.toSymbol), static_cast<int>(rule.fromColorKind),
                      static_cast<int>(rule.toColorKind), static_cast<unsigned>(rule.fromColor & 0xFFFFFFu),
                      static_cast<unsigned>(rule.toColor & 0xFFFFFFu));
        text += line;
    }
    return zelvo::platform::replaceFileAtomically(toNativePath(path), text);
}

bool SymbolFilter::read(const std::string& path) {
    std::ifstream in;
    const FileReadStatus opened = openRegularFile(in, toNativePath(path));
    if (opened != FileReadStatus::Read) {
        if (opened != FileReadStatus::Missing)
            ZELVO_LOG("SymbolFilter::read", "error, the symbol filter " + path + " is " + fileReadProblem(opened));
        return false;
    }
    // Cleared only after the file has opened, so a failed open keeps the old rules.
    rules.clear();
    std::string line;
    BoundedLineReader lines(in, LongestLine);
    for (;;) {
        const BoundedLineReader::Status status = lines.next(line);
        if (status == BoundedLineReader::Status::TooLong) {
            ZELVO_LOG("SymbolFilter::read", "error, the symbol filter " + path + " is no filter: line " +
                                                std::to_string(lines.lineNumber() + 1) + " is longer than " +
                                                std::to_string(LongestLine) + " characters");
            // Lines before the long one may have added rules already; they go too, so no half-read
            // filter remains.
            rules.clear();
            return false;
        }
        if (status != BoundedLineReader::Status::Line) break;
        int fromSymbol = 0, toSymbol = 0, fromKind = 0, toKind = 0;
        unsigned fromColor = 0, toColor = 0;
        const int fields = std::sscanf(line.c_str(), "%d, %d, %d, %d, %06x, %06x", &fromSymbol, &toSymbol, &fromKind,
                                       &toKind, &fromColor, &toColor);
        SymbolFilterRule rule;
        rule.fromSymbol = static_cast<std::uint8_t>(fromSymbol);
        rule.toSymbol = static_cast<std::uint8_t>(toSymbol);
        // With two fields the kinds stay AnyColor. A blank line or one with three to five fields
        // adds nothing.
        if (fields == 6) {
            rule.fromColorKind = fromKind;
            rule.toColorKind = toKind;
            rule.fromColor = fromColor;
            rule.toColor = toColor;
        } else if (fields != 2) {
            continue;
        }
        addRule(rule);
    }
    return true;
}

bool FastPoint::applySymbolFilter(const SymbolFilter& filter) {
    // One lookup per call, so rules do not chain: with 1 to 2 and 2 to 3, a point of symbol 1
    // becomes 2.
    const SymbolFilterRule* rule = filter.findRule(attributes.symbol);
    if (!rule) return false;
    const ColorRGBA& color = attributes.symbolColor;
    bool matches = false;
    switch (rule->fromColorKind) {
    case SymbolFilterRule::AnyColor: matches = true; break;
    case SymbolFilterRule::DosColor: {
        // Low byte first: 0x0000FF gives 255, 0, 0, the same red, green, blue order as own below.
        const std::uint8_t from[3] = {static_cast<std::uint8_t>(rule->fromColor & 0xFF),
                                      static_cast<std::uint8_t>((rule->fromColor >> 8) & 0xFF),
                                      static_cast<std::uint8_t>((rule->fromColor >> 16) & 0xFF)};
        const std::uint8_t own[3] = {color.red, color.green, color.blue};
        matches = dosColorOfRgbBytes(from) == dosColorOfRgbBytes(own);
        break;
    }
    case SymbolFilterRule::ExactColor: matches = color.getColorRef() == (rule->fromColor & 0xFFFFFFu); break;
    default: break;
    }
    if (!matches) return false;
    // Any other kind keeps the point's colour and changes just the symbol.
    if (rule->toColorKind == SymbolFilterRule::DosColor || rule->toColorKind == SymbolFilterRule::ExactColor)
        attributes.symbolColor.setColorRef(rule->toColor);
    attributes.symbol = rule->toSymbol;
    return true;
}
