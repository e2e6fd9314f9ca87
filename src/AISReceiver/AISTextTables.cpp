/*
 * Holds the code-to-text tables of the decoder and the two lookups that turn a ship type and an
 * MMSI into words. The tables have to be filled before either lookup runs; with empty tables both
 * still work but find no text. The lookups are const and only read the tables, and a code without
 * an entry is an ordinary result, reported through validity flags rather than an error. A ship
 * type is split into its decimal digits, which select the table and the entry, while an MMSI is
 * cut down to the three digits that name the country.
 */
#include "AISReceiver/AISReceiver.h"

#include <cstdio>
#include <cstdlib>

// The texts the target windows show for the codes of decoded messages. The
// wording is the program's own; the codes are those of the AIS standard.
void AISReceiver::initTextTables() {
    // Each assignment replaces the whole map, so a second call leaves the same contents rather
    // than adding to them. The sixteen entries cover 0 to 15, the full range of a four-bit status.
    // Code 0 is a real status here, so a missing status has to be told by a flag and not by the
    // value 0.
    navigationalStatusTexts = {
        {0, "under way using engine"},
        {1, "at anchor"},
        {2, "not under command"},
        {3, "restricted maneuverability"},
        {4, "constrained by her draught"},
        {5, "moored"},
        {6, "aground"},
        {7, "engaged in fishing"},
        {8, "under way sailing"},
        {9, "reserved for future amendment of navigational status for ships carrying DG, HS, or MP, or IMO hazard or "
            "pollutant category C (HSC)"},
        {10, "reserved for future amendment of navigational status for ships carrying DG, HS or MP, or IMO hazard or "
             "pollutant category A (WIG)"},
        {11, "reserved for future use"},
        {12, "reserved for future use"},
        {13, "reserved for future use"},
        {14, "reserved for future use"},
        {15, "not defined"},
    };

    // Keyed by the whole ship type, whereas the three ship type tables after it are keyed by a
    // single digit. All ten codes from 50 to 59 are present, and shipTypeToText relies on this
    // table alone for that range.
    specialCraftTexts = {
        {50, "Pilot vessel"},
        {51, "Search and rescue vessels"},
        {52, "Tugs"},
        {53, "Port tenders"},
        {54, "Vessels with anti-pollution facilities or equipment"},
        {55, "Law enforcement vessels"},
        {56, "Spare - for assignments to local vessels"},
        {57, "Spare - for assignments to local vessels"},
        {58, "Medical transports (as defined in the 1949 Geneva Conventions and Additional Protocols)"},
        {59, "Ships according to RR Resolution No. 18 (Mob-83)"},
    };

    // The first digit of the ship type; 0 and 5 have no class text.
    shipTypeClassTexts = {
        {1, "reserved for future use"},
        {2, "WIG"},
        {3, "Vessel"},
        {4, "HSC"},
        {6, "Passenger ships"},
        {7, "Cargo ships"},
        {8, "Tanker"},
        {9, "Other types of ships"},
    };

    // The second digit of the ship type outside the 30s.
    cargoCategoryTexts = {
        {1, "Carrying DG, HS, or MP, IMO hazard or pollutant category A"},
        {2, "Carrying DG, HS, or MP, IMO hazard or pollutant category B"},
        {3, "Carrying DG, HS, or MP, IMO hazard or pollutant category C"},
        {4, "Carrying DG, HS, or MP, IMO hazard or pollutant category D"},
        {5, "Reserved for future use"},
        {6, "Reserved for future use"},
        {7, "Reserved for future use"},
        {8, "Reserved for future use"},
        {9, "No additional information"},
    };

    // The second digit of ship types 30..39.
    vesselActivityTexts = {
        {0, "Fishing"},
        {1, "Towing"},
        {2, "Towing and length of the tow exceeds 200 m or breadth exceeds 25 m"},
        {3, "Engaged in dredging or underwater operations"},
        {4, "Engaged in diving operations"},
        {5, "Engaged in military operations"},
        {6, "Sailing"},
        {7, "Pleasure craft"},
        {8, "Reserved for future use"},
        {9, "Reserved for future use"},
    };

    // Codes from 8 up have no entry, so a reader of this table has to look up with find and be
    // ready for a miss.
    epfdTexts = {
        {0, "undefined"},
        {1, "GPS"},
        {2, "GLONASS"},
        {3, "combined GPS/GLONASS"},
        {4, "Loran-C"},
        {5, "Chayka"},
        {6, "integrated navigation system"},
        {7, "surveyed"},
    };

    // Maritime Identification Digits and the country or area they are assigned to.
    midCountries = {
        {201, "Albania"},
        {202, "Andorra"},
        {203, "Austria"},
        {204, "Azores"},
        {205, "Belgium"},
        {206, "Belarus"},
        {207, "Bulgaria"},
        {208, "Vatican City State"},
        {209, "Cyprus"},
        {210, "Cyprus"},
        {211, "Germany"},
        {213, "Georgia"},
        {214, "Moldova"},
        {219, "Denmark"},
        {220, "Denmark"},
        {224, "Spain"},
        {226, "France"},
        {227, "France"},
        {228, "France"},
        {230, "Finland"},
        {231, "Faroe Islands"},
        {232, "United Kingdom & N.Ireland"},
        {233, "United Kingdom & N.Ireland"},
        {234, "United Kingdom & N.Ireland"},
        {235, "United Kingdom & N.Ireland"},
        {236, "Gibraltar"},
        {237, "Greece"},
        {238, "Croatia"},
        {242, "Morocco"},
        {243, "Hungary"},
        {244, "Netherlands"},
        {245, "Netherlands"},
        {246, "Netherlands"},
        {247, "Italy"},
        {248, "Malta"},
        {249, "Malta"},
        {250, "Ireland"},
        {251, "Iceland"},
        {252, "Liechtenstein"},
        {253, "Luxembourg"},
        {254, "Monaco"},
        {255, "Madeira"},
        {257, "Norway"},
        {258, "Norway"},
        {259, "Norway"},
        {261, "Poland"},
        {263, "Portugal"},
        {264, "Romania"},
        {265, "Sweden"},
        {267, "Slovak Republic"},
        {268, "San Marino"},
        {269, "Switzerland"},
        {270, "Czech Republic"},
        {271, "Turkey"},
        {272, "Ukraine"},
        {273, "Russian Federation"},
        {274, "The Former Yugoslav Rep. of Macedonia"},
        {275, "Latvia"},
        {276, "Estonia"},
        {277, "Lithuania"},
        {278, "Slovenia"},
        {279, "Serbia And Montenegro"},
        {301, "Anguilla"},
        {303, "Alaska"},
        {304, "Antigua & Barbuda"},
        {306, "Netherlands Antilles"},
        {307, "Aruba"},
        {308, "Bahamas"},
        {309, "Bahamas"},
        {310, "Bermuda"},
        {312, "Belize"},
        {314, "Barbados"},
        {316, "Canada"},
        {319, "Cayman Islands"},
        {321, "Costa Rica"},
        {323, "Cuba"},
        {325, "Dominica (Commonwealth of)"},
        {327, "Dominican Republic"},
        {329, "Guadeloupe"},
        {330, "Grenada"},
        {331, "Greenland"},
        {332, "Guatemala"},
        {334, "Honduras"},
        {336, "Haiti"},
        {339, "Jamaica"},
        {341, "Saint Kitts & Nevis"},
        {343, "Saint Lucia"},
        {345, "Mexico"},
        {347, "Martinique"},
        {348, "Montserrat"},
        {350, "Nicaragua"},
        {351, "Panama"},
        {352, "Panama"},
        {353, "Panama"},
        {354, "Panama"},
        {355, "Panama"},
        {356, "Panama"},
        {357, "Panama"},
        {358, "Puerto Rico"},
        {359, "El Salvador"},
        {361, "Saint Pierre & Miquelon"},
        {362, "Trinidad & Tobago"},
        {364, "Turks & Caicos Islands"},
        {366, "United States of America"},
        {367, "United States of America"},
        {368, "United States of America"},
        {369, "United States of America"},
        {375, "Saint Vincent & the Grenadines"},
        {376, "Saint Vincent & the Grenadines"},
        {377, "Saint Vincent & the Grenadines"},
        {378, "British Virgin Islands"},
        {379, "United States Virgin Islands"},
        {401, "Afghanistan"},
        {403, "Saudi Arabia"},
        {405, "Bangladesh"},
        {408, "Bahrain"},
        {410, "Bhutan"},
        {412, "China"},
        {413, "China"},
        {416, "Taiwan"},
        {417, "Sri Lanka"},
        {419, "India"},
        {422, "Iran"},
        {423, "Azerbaijan"},
        {425, "Iraq"},
        {428, "Israel"},
        {431, "Japan"},
        {432, "Japan"},
        {434, "Turkmenistan"},
        {436, "Kazakstan"},
        {438, "Jordan"},
        {440, "Korea"},
        {441, "Korea"},
        {443, "Palestinian Authority"},
        {445, "Democratic Peoples Rep. of Korea"},
        {447, "Kuwait"},
        {450, "Lebanon"},
        {455, "Maldives"},
        {457, "Mongolia"},
        {459, "Nepal"},
        {461, "Oman"},
        {463, "Pakistan"},
        {466, "Qatar"},
        {468, "Syrian Arab Republic"},
        {470, "United Arab Emirates"},
        {473, "Yemen"},
        {475, "Yemen"},
        {477, "Hong Kong"},
        {501, "Adelie Land"},
        {503, "Australia"},
        {506, "Myanmar"},
        {508, "Brunei Darussalam"},
        {510, "Micronesia"},
        {511, "Palau"},
        {512, "New Zealand"},
        {514, "Cambodia"},
        {515, "Cambodia"},
        {516, "Christmas Islands"},
        {518, "Cook Islands"},
        {520, "Fiji"},
        {523, "Cocos Keeling Islands"},
        {525, "Indonesia"},
        {529, "Kiribati"},
        {531, "Lao"},
        {533, "Malaysia"},
        {536, "Northern Mariana Islands"},
        {538, "Marshall Islands"},
        {540, "New Caledonia"},
        {542, "Niue"},
        {544, "Nauru"},
        {546, "French Polynesia"},
        {548, "Philippines"},
        {553, "Papau New Guinea"},
        {555, "Pitcairn Island"},
        {557, "Solomon Island"},
        {559, "American Samoa"},
        {561, "Samoa"},
        {563, "Singapore"},
        {564, "Singapore"},
        {567, "Thailand"},
        {570, "Tonga"},
        {572, "Tuvalu"},
        {574, "Vietnam"},
        {576, "Vanuatu"},
        {578, "Wallis & Futuna Islands"},
        {601, "South Africa"},
        {603, "Angola"},
        {605, "Algeria"},
        {607, "Saint Paul & Amsterdam Islands"},
        {608, "Ascension Island"},
        {609, "Burundi"},
        {610, "Benin"},
        {611, "Botswana"},
        {612, "Central African Republic"},
        {613, "Cameroon"},
        {615, "Congo"},
        {616, "Comoros"},
        {617, "Cape Verde"},
        {618, "Crozet Archipelago"},
        {619, "Cote d''Ivoire"},
        {621, "Djibouti"},
        {622, "Egypt"},
        {624, "Ethiopia"},
        {625, "Eritrea"},
        {626, "Gabonese Republic"},
        {627, "Ghana"},
        {629, "Gambia"},
        {630, "Guinea-Bissau"},
        {631, "Equatorial Guinea"},
        {632, "Guinea"},
        {633, "Burkina Faso"},
        {634, "Kenya"},
        {635, "Kerguelen Islands"},
        {636, "Liberia"},
        {637, "Liberia"},
        {642, "Libya"},
        {644, "Lesotho"},
        {645, "Mauritius"},
        {647, "Madagascar"},
        {649, "Mali"},
        {650, "Mozambique"},
        {654, "Mauritania"},
        {655, "Malawi"},
        {656, "Niger"},
        {657, "Nigeria"},
        {659, "Namibia"},
        {660, "Reunion"},
        {661, "Rwandese Republic"},
        {662, "Sudan"},
        {663, "Senegal"},
        {664, "Seychelles"},
        {665, "Saint Helena"},
        {666, "Somalia"},
        {667, "Sierra Leone"},
        {668, "Sao Tome & Principe"},
        {669, "Swaziland"},
        {670, "Chad"},
        {671, "Togolese Republic"},
        {672, "Tunisia"},
        {674, "Tanzania"},
        {675, "Uganda"},
        {676, "Democratic Rep. of the Congo"},
        {678, "Zambia"},
        {679, "Zimbabwe"},
        {701, "Argentine Republic"},
        {710, "Brazil"},
        {720, "Bolivia"},
        {725, "Chile"},
        {730, "Colombia"},
        {735, "Ecuador"},
        {740, "Falkland Islands"},
        {745, "Guiana"},
        {750, "Guyana"},
        {755, "Paraguay"},
        {760, "Peru"},
        {765, "Suriname"},
        {770, "Uruguay"},
        {775, "Venezuela"},
    };
}

// Reads the ship type as decimal digits. Type 35 gives "Vessel" and "Engaged in military
// operations"; type 70 gives "Cargo ships" and no detail, since the cargo table has no 0; type 52
// gives "Tugs" alone; type 0 gives neither text. The two flags are independent: type 5 has no
// class text but does get the detail of digit 5. A string whose flag comes back false is left as
// the caller passed it, so the flags must be checked before the strings are used.
void AISReceiver::shipTypeToText(std::uint8_t shipType, std::string& shipTypeText, bool& shipTypeTextValid,
                                 std::string& shipTypeDetailText, bool& shipTypeDetailTextValid) const {
    // Both flags are cleared before the first return, so a caller that reuses its variables cannot
    // take over a true flag from an earlier type.
    shipTypeTextValid = false;
    shipTypeDetailTextValid = false;
    // The fifties end here whether or not a text is found. Without the return, type 52 would go on
    // to the digit lookup and pick up the cargo text of digit 2, pollutant category B, as the
    // detail of a tug.
    if (shipType >= 50 && shipType <= 59) {
        if (auto it = specialCraftTexts.find(shipType); it != specialCraftTexts.end()) {
            shipTypeText = it->second;
            shipTypeTextValid = true;
        }
        return;
    }
    // For codes of 100 and more the "first digit" is the tens digit.
    const int first = (shipType / 10) % 10;
    // Type 183 splits into 8 and 3 and reads as a tanker carrying category C.
    const int second = shipType % 10;
    // First digits 0 and 5 miss here; 5 can still arrive from types such as 155, which the range
    // check above does not catch.
    if (auto it = shipTypeClassTexts.find(first); it != shipTypeClassTexts.end()) {
        shipTypeText = it->second;
        shipTypeTextValid = true;
    }
    // The thirties use their second digit for what the vessel is doing, the other tens for what it
    // carries. Digit 0 exists only in the activity table: type 30 gives "Fishing", type 80 gives
    // no detail. The reference picks one of the two members without copying a map.
    const auto& details = (first == 3) ? vesselActivityTexts : cargoCategoryTexts;
    if (auto it = details.find(second); it != details.end()) {
        shipTypeDetailText = it->second;
        shipTypeDetailTextValid = true;
    }
}

// Needs identity.mmsi to be filled in beforehand and works out the rest from that number alone.
// When the MID is not in the table, the country and its flag are not touched, so a record that is
// used again for another station would still show the country of the former one.
void AISReceiver::mmsiToCountry(AIS_IdentityGroup& identity) const {
    identity.mmsiValid = true;
    // Set before the table is consulted, so it says only that mid has been worked out. Whether the
    // digits belong to a known country is told by countryValid.
    identity.midValid = true;
    // The MID is read from the MMSI written with at least nine digits: the first
    // three digits, or the third to fifth after two leading zeros (coast stations).
    const long long mmsi = identity.mmsi;
    long long mid = 0;
    if (mmsi < 0) {
        // Never decoded (30 bits); read from the text as for any other number.
        char digits[16];
        // The longest 32-bit number has eleven characters with its sign, so the buffer has room to
        // spare. The minus sign counts as one of the three characters: -123456789 gives "-12" and
        // a mid of -12, which no table entry matches.
        std::snprintf(digits, sizeof digits, "%09d", identity.mmsi);
        mid = std::atoi(std::string(digits, 3).c_str());
    } else if (mmsi < 10000000LL) {
        // Two or more leading zeros in the nine-digit form. Station 002191000 arrives as the
        // number 2191000, and dividing by 10000 leaves 219, Denmark. Dividing as in the next
        // branch would leave 2 and lose the country.
        mid = (mmsi / 10000) % 1000;
    } else if (mmsi < 1000000000LL) {
        // Nine digits, or eight with one leading zero. 219012345 gives 219; 021901234 gives 21,
        // its first three digits being "021", and finds no country.
        mid = mmsi / 1000000;
    } else {
        // Ten digits, which a 30-bit field can reach: its largest value, 1073741823, gives 107.
        // The extra digit needs a divisor ten times larger to keep the first three.
        mid = mmsi / 10000000;
    }
    // The value is at most three digits long in each branch, so the narrowing loses nothing. It is
    // stored even when the table does not know it.
    identity.mid = static_cast<std::int32_t>(mid);
    // The table is keyed by MID and several keys may share a country, as 219 and 220 do for
    // Denmark, so the text cannot be turned back into one MID.
    if (auto it = midCountries.find(identity.mid); it != midCountries.end()) {
        identity.country = it->second;
        identity.countryValid = true;
    }
}
