#pragma once
// A symbol filter turns the user points that show one symbol (optionally only in
// one colour) into points with another symbol and, if wanted, another colour.
// Filters are kept as small text files "<name>.psf", one rule per line:
//
//   from symbol, to symbol, from colour kind, to colour kind, from colour, to colour
//
// written "%d, %d, %d, %d, %06x, %06x" with the colours as six lower-case hex
// digits of the Windows colour value (blue first). A line of just the two symbols
// is also read: a rule without colour conditions.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

struct SymbolFilterRule {
    // Colour kinds of the condition and of the change.
    enum ColorKind : std::int32_t {
        AnyColor = 0,   // condition: any colour; change: keep the colour
        DosColor = 1,   // the same colour of the 16-colour palette; change: set the colour
        ExactColor = 2, // exactly this red, green and blue; change: set the colour
    };

    std::uint8_t fromSymbol = 0;
    std::int32_t fromColorKind = AnyColor;
    // Windows colour values: red in the low byte.
    std::uint32_t fromColor = 0x0000FF;
    std::uint8_t toSymbol = 0;
    std::int32_t toColorKind = AnyColor;
    std::uint32_t toColor = 0x0000FF;

    bool operator==(const SymbolFilterRule&) const = default;
};

class SymbolFilter {
public:
    SymbolFilter() = default;
    explicit SymbolFilter(std::string name) : name(std::move(name)) {}

    const std::string& getName() const { return name; }
    void setName(const std::string& filterName) { name = filterName; }

    bool isEmpty() const { return rules.empty(); }
    // Inserts the rule under its from symbol; an existing rule of that symbol stays
    // and the new one is dropped (false).
    bool addRule(const SymbolFilterRule& rule);
    void removeRule(std::uint8_t fromSymbol);
    void clear() { rules.clear(); }
    // The rule of the symbol, or null.
    const SymbolFilterRule* findRule(std::uint8_t fromSymbol) const;
    // In ascending order of the from symbol.
    const std::map<std::uint8_t, SymbolFilterRule>& getRules() const { return rules; }

    // Writes one line per rule, replacing the file as a whole; false (the file as
    // it was) when it cannot be written.
    bool write(const std::string& path) const;
    // Replaces the rules by those of the file; false, and the filter unchanged,
    // when the file cannot be opened or is no regular file. Lines that are no
    // rule are skipped, and the first line of a symbol wins. A line longer than
    // LongestLine (a rule is some 40 characters) makes the file no filter: false,
    // with a log line, and no rules.
    bool read(const std::string& path);
    static constexpr std::size_t LongestLine = 4096;

private:
    std::string name;
    std::map<std::uint8_t, SymbolFilterRule> rules;
};
