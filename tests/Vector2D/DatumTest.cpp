/*
 * Checks the tables of ellipsoids and datums, the lookups into them, and the transformation of
 * positions from one datum to another. The table tests pin down row counts, order, spelling and
 * sample values, since other tests address rows by number and datums by their exact texts. The
 * transformation tests then take datums from those tables, set up a DatumTransform and compare its
 * results with reference positions, with the reverse shift, or with the unchanged input when the
 * set-up failed or both datums are the same.
 */
#include "Vector2D/Datum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace {

// European 1950 has two rows with the same ellipsoid, row 1 with this region and row 2 with the
// longer one, so only the region text tells them apart.
const char* const kE50Short = "MEAN FOR Austria, Denmark, France, W Germany, Netherlands, Switzerland";
const char* const kDatumE50Long =
    "MEAN FOR Austria, Belgium, Denmark, Finland, France, W Germany, Gibraltar, Greece, Italy, Luxembourg, "
    "Netherlands, Norway, Portugal, Spain, Sweden, Switzerland";

// Looks up a row by its three texts and copies it. A missing row is recorded as a failure and an
// empty Datum is returned, so the calling test goes on without dereferencing a null pointer.
Datum datum(const char* name, const char* ellipsoid, const char* region) {
    const Datum* d = DatumsManager::findDatum(name, ellipsoid, region);
    EXPECT_NE(d, nullptr) << name << " - " << ellipsoid << " - " << region;
    return d ? *d : Datum();
}

TEST(DatumTest, TablesHoldTheirRowsInOrder) {
    DatumsManager::getInstance();
    const auto& ellipsoids = DatumsManager::getEllipsoids();
    const auto& datums = DatumsManager::getDatums();
    // The counts are asserted, not merely expected, because the lines below index into the tables
    // and would read out of range if they were short.
    ASSERT_EQ(ellipsoids.size(), 23u);
    ASSERT_EQ(datums.size(), 219u);
    EXPECT_EQ(ellipsoids.front().name, "Airy 1830");
    EXPECT_EQ(ellipsoids.back().name, "WGS 84");
    EXPECT_EQ(ellipsoids.back().inverseFlattening, 298.2572236);

    EXPECT_EQ(datums[0].getDescription(), "WGS 1984 - WGS 84 - Global Definition");
    EXPECT_EQ(datums[1].region, kE50Short);
    EXPECT_EQ(datums[2].region, kDatumE50Long);
    EXPECT_EQ(datums[3].name, "European 1979");
    EXPECT_EQ(datums[4].getDescription(), "Adindan - Clarke 1880 - Burkina Faso");
    EXPECT_EQ(datums[4].dX, -118);
    EXPECT_EQ(datums[4].satellites, 1);
    EXPECT_EQ(datums.back().getDescription(), "Zanderij - International 1924 - Suriname");
    EXPECT_EQ(datums.back().dZ, -358);
    EXPECT_EQ(datums.back().errorZ, 8);

    // Names repeat across regions (120 names in 219 rows), but descriptions must be unique:
    // findDatumByDescription has nothing else to choose a row by.
    std::set<std::string> names, descriptions;
    std::set<std::string> usedEllipsoids;
    for (const Datum& d : datums) {
        names.insert(d.name);
        // insert reports false in second when the text is already in the set, which exposes a
        // duplicate row.
        EXPECT_TRUE(descriptions.insert(d.getDescription()).second) << "twice: " << d.getDescription();
        EXPECT_NE(DatumsManager::findEllipsoid(d.ellipsoid), nullptr) << d.getDescription();
        usedEllipsoids.insert(d.ellipsoid);
        // A negative error goes together with a satellite count of zero, and neither occurs alone.
        // The WGS 1984 row has -1 and 0, while Adindan for Burkina Faso has 1 satellite and so
        // needs an error of zero or more.
        EXPECT_TRUE((d.errorX < 0) == (d.satellites == 0)) << d.getDescription();
    }
    EXPECT_EQ(names.size(), 120u);
    EXPECT_EQ(usedEllipsoids.size(), 22u);
    // One of the 23 ellipsoids belongs to no datum, which is why only 22 are in use.
    EXPECT_EQ(usedEllipsoids.count("Everest (Malaysia 1969)"), 0u);
}

// The datums appear in the table in this order of their names (each name's first
// row); the remaining rows of a name follow in the places the published list gives.
TEST(DatumTest, NamesAppearInTheirListedOrder) {
    const std::vector<std::string> listed = {
    "WGS 1984", "European 1950", "European 1979", "Adindan", "Afgooye", "Ain el Abd 1970", "American Samoa 1962",
    "Anna 1 Astro 1965", "Antigua Island Astro 1943", "Arc 1950", "Arc 1960", "Ascension Island 1958",
    "Astro Beacon E 1945", "Astro DOS 71/4", "Astro Tern Island (FRIG) 1961", "Astronomical Station 1952",
    "Australian Geodetic 1966", "Australian Geodetic 1984", "Ayabelle Lighthouse", "Bellevue (IGN)",
    "Bermuda 1957", "Bissau", "Bogota Observatory", "Bukit Rimpah", "Camp Area Astro", "Campo Inchauspe",
    "Canton Astro 1966", "Cape", "Cape Canaveral", "Carthage", "Chatham Island Astro 1971", "Chua Astro",
    "Corrego Alegre", "Dabola", "Deception Island", "Djakarta (Batavia)", "DOS 1968", "Easter Island 1967",
    "Estonia, Coordinate System 1937", "Fort Thomas 1955", "Gan 1970", "Geodetic Datum 1949",
    "Graciosa Base SW 1948", "Guam 1963", "Gunung Segara", "GUX 1 Astro", "Herat North", "Hermannskogel Datum",
    "Hjorsey 1955", "Hong Kong 1963", "Hu-Tzu-Shan", "Indian", "Indian 1954", "Indian 1960", "Indian 1975",
    "Indonesian 1974", "Ireland 1965", "ISTS 061 Astro 1968", "ISTS 073 Astro 1969", "Johnston Island 1961",
    "Kandawala", "Kerguelen Island 1949", "Kertau 1948", "Kusaie Astro 1951", "Korean Geodetic System",
    "L. C. 5 Astro 1961", "Leigon", "Liberia 1964", "Luzon", "M'Poraloko", "Mahe 1971", "Massawa", "Merchich",
    "Midway Astro 1961", "Minna", "Montserrat Island Astro 1958", "Nahrwan", "Naparima BWI", "North American 1927",
    "North American 1983", "North Sahara 1959", "Observatorio Meteorologico 1939", "Old Egyptian 1907",
    "Old Hawaiian", "Oman", "Ordnance Survey Great Britain 1936", "Pico de las Nieves", "Pitcairn Astro 1967",
    "Point 58", "Pointe Noire 1948", "Porto Santo 1936", "Provisional South American 1956",
    "Provisional South Chilean 1963", "Puerto Rico", "Pulkovo 1942", "Qatar National", "Qornoq", "Reunion",
    "Rome 1940", "S-42 (Pulkovo 1942)", "S-JTSK", "Santo (DOS) 1965", "Sao Braz", "Sapper Hill 1943", "Schwarzeck",
    "Selvagem Grande 1938", "Sierra Leone 1960", "South American 1969", "South Asia",
    "Tananarive Observatory 1925", "Timbalai 1948", "Tokyo", "Tristan Astro 1968", "Viti Levu 1916", "Voirol 1960",
    "Wake Island Astro 1952", "Wake-Eniwetok 1960", "WGS 1972", "Yacare", "Zanderij",
    };
    DatumsManager::getInstance();
    std::vector<std::string> firstAppearance;
    // Keeps a name only the first time it turns up, so the result follows table order. A set would
    // sort the names and lose what is being tested.
    for (const Datum& d : DatumsManager::getDatums())
        if (std::find(firstAppearance.begin(), firstAppearance.end(), d.name) == firstAppearance.end())
            firstAppearance.push_back(d.name);
    EXPECT_EQ(firstAppearance, listed);
}

TEST(DatumTest, EllipsoidsWithTheirAxesAndFlattenings) {
    struct Case {
        std::size_t row;
        const char* name;
        double a, inverseFlattening;
    } cases[] = {
        {0, "Airy 1830", 6377563.396, 299.3249646},      {3, "Bessel 1841 (Namibia)", 6377483.865, 299.1528128},
        {5, "Clarke 1866", 6378206.4, 294.9786982},      {10, "Everest (Malaysia 1969)", 6377295.664, 300.8017},
        {11, "Everest (Malay. & Sing)", 6377304.063, 300.8017}, {17, "International 1924", 6378388.0, 297.0},
        {19, "GRS 80", 6378137.0, 298.2572221},          {21, "WGS 72", 6378135.0, 298.26},
    };
    DatumsManager::getInstance();
    const auto& ellipsoids = DatumsManager::getEllipsoids();
    for (const Case& c : cases) {
        ASSERT_LT(c.row, ellipsoids.size());
        EXPECT_EQ(ellipsoids[c.row].name, c.name) << c.row;
        // Exact comparison works here because table and test give the same decimal number, which
        // yields the same double; no arithmetic is involved.
        EXPECT_EQ(ellipsoids[c.row].semiMajorAxis, c.a) << c.name;
        EXPECT_EQ(ellipsoids[c.row].inverseFlattening, c.inverseFlattening) << c.name;
        // Compares addresses, so the lookup must return a pointer to the table's own row and not
        // to a copy.
        EXPECT_EQ(DatumsManager::findEllipsoid(c.name), &ellipsoids[c.row]) << c.name;
    }
}

TEST(DatumTest, SpelledRegionsAndSpecialRowsAreThere) {
    // The region texts serve as keys, spelled just as the table has them. Changing a spelling on
    // one side only makes the lookup fail.
    EXPECT_EQ(datum("Arc 1960", "Clarke 1880", "Taanzania").dX, -175);
    EXPECT_EQ(datum("Deception Island", "Clarke 1880", "Deception Island, Antarctia").dX, 260);
    EXPECT_EQ(datum("S-JTSK", "Bessel 1841", "Czechoslavakia (Prior 1 JAN 1993)").dX, 589);
    EXPECT_EQ(datum("Indian 1960", "Everest (India 1830)", "Vietnam (Near 16°N)").dY, 881);
    const Datum wgs72 = datum("WGS 1972", "WGS 72", "Global Definition");
    EXPECT_EQ(wgs72.dX, 0);
    // An error of -1 marks the row as one without satellites, under the rule checked for the whole
    // table above.
    EXPECT_EQ(wgs72.errorX, -1);
    const Datum korea = datum("Korean Geodetic System", "GRS 80", "South Korea");
    EXPECT_EQ(korea.errorY, 2);
    EXPECT_EQ(korea.satellites, 12);
}

TEST(DatumTest, FindDatumByDescriptionIsExactAndFallsBackToWGS84) {
    DatumsManager::getInstance();
    const auto& datums = DatumsManager::getDatums();
    const Datum second = DatumsManager::findDatumByDescription(datums[1].getDescription());
    EXPECT_EQ(second.region, kE50Short);
    EXPECT_EQ(second.satellites, 52);
    EXPECT_EQ(datums[1].getDescription(), std::string("European 1950 - International 1924 - ") + kE50Short);

    // An empty text, an unknown one, a lower-case first word and a trailing space all miss, so the
    // match neither folds case nor trims. Each miss yields the WGS 1984 row instead of an error.
    for (const char* text : {"", "nonsense", "wgs 1984 - WGS 84 - Global Definition", "WGS 1984 - WGS 84 - Global Definition "}) {
        const Datum d = DatumsManager::findDatumByDescription(text);
        EXPECT_EQ(d.getDescription(), "WGS 1984 - WGS 84 - Global Definition") << text;
        EXPECT_EQ(d.errorX, -1);
        EXPECT_EQ(d.satellites, 0);
    }
}

TEST(DatumTransformTest, ResultCodesFollowTheLookupOrder) {
    // One object serves all the cases. The first set-up succeeds, so the later ones also show that
    // a failure clears the valid state left by an earlier success.
    DatumTransform t;
    struct Case {
        const char *sn, *se, *sr, *tn, *te, *tr;
        // 0 is success, 3 an unknown source ellipsoid, 4 an unknown target ellipsoid and 5 a datum
        // not found on either side. The ellipsoids are checked before the datums: the second case
        // has nothing but unknown ellipsoids and datums, yet gives 3.
        int code;
    } cases[] = {
        {"WGS 1984", "WGS 84", "Global Definition", "WGS 1984", "WGS 84", "Global Definition", 0},
        {"WGS 1984", "Nope", "Global Definition", "X", "Nope", "Y", 3},             // source ellipsoid first
        {"WGS 1984", "WGS 84", "Global Definition", "WGS 1984", "Nope", "Global Definition", 4},
        {"WGS 1984", "WGS 84", "Somewhere", "WGS 1984", "WGS 84", "Global Definition", 5},
        {"WGS 1984", "WGS 84", "Global Definition", "European 1950", "International 1924", "Nowhere", 5},
        {"European 1950", "WGS 84", kDatumE50Long, "WGS 1984", "WGS 84", "Global Definition", 5}, // wrong ellipsoid
    };
    const GeoPos p(55, 12);
    for (const Case& c : cases) {
        EXPECT_EQ(t.setByNames(c.sn, c.se, c.sr, c.tn, c.te, c.tr), c.code) << c.sn << " " << c.se << " " << c.sr;
        EXPECT_EQ(t.isValid(), c.code == 0);
        if (c.code != 0) {
            EXPECT_EQ(t.transform(p), p); // a failed set-up changes nothing
        }
    }
    // An object that was never set up behaves like one whose set-up failed and hands the position
    // back as it is.
    DatumTransform unset;
    EXPECT_EQ(unset.transform(GeoPos(1, 2, true, 3)), GeoPos(1, 2, true, 3));
}

TEST(DatumTransformTest, SameDatumLeavesPositionsUnchanged) {
    DatumTransform t;
    ASSERT_EQ(t.setFromTo(defaultWGS84Datum(), defaultWGS84Datum()), 0);
    const GeoPos p(-33.9, 18.4, true, 50);
    const GeoPos q = t.transform(p);
    // The tolerance leaves room for rounding in the calculation; 1e-12 degrees is about a
    // ten-thousandth of a millimetre on the ground.
    EXPECT_NEAR(q.getLat(), p.getLat(), 1e-12);
    EXPECT_NEAR(q.getLon(), p.getLon(), 1e-12);
    EXPECT_NEAR(q.getHeight(), p.getHeight(), 1e-9);
}

// Shifts to WGS 84 compared with the exact geocentric translation of the same
// three parameters (an independent datum-conversion tool); the standard Molodensky
// formulas agree with it to well within a metre.
TEST(DatumTransformTest, MolodenskyAgreesWithTheGeocentricShift) {
    struct Case {
        const char *name, *ellipsoid, *region;
        double lat, lon, height;
        // The expected position on WGS 84, with the height in metres. A height of 0 before the
        // shift need not stay 0: European 1950 at 55, 12 comes out about 30 m up.
        double wgsLat, wgsLon, wgsHeight;
    } cases[] = {
        {"European 1950", "International 1924", kDatumE50Long, 55, 12, 0, 54.999380545, 11.998784754, 30.144698312},
        {"Ordnance Survey Great Britain 1936", "Airy 1830",
         "MEAN FOR England, Isle of Man, Scotland, Shetland Islands, Wales", 51.5, -0.1, 0, 51.500457714, -0.101589067,
         45.097929763},
        {"North American 1927", "Clarke 1866", "MEAN FOR CONUS", 40, -100, 0, 40.000009483, -100.000417622, -35.215786519},
        {"Tokyo", "Bessel 1841", "Japan", 35.7, 139.7, 0, 35.703262636, 139.696785135, 40.455188692},
        {"Arc 1950", "Clarke 1880", "MEAN FOR Botswana, Lesotho, Malawi, Swaziland, Zaire, Zambia, Zimbabwe", -15, 28, 0,
         -15.001385589, 27.999885348, 2.123462787},
        {"South American 1969", "South American 1969",
         "MEAN FOR Argentina, Bolivia, Brazil, Chile, Colombia, Ecuador, Guyana, Paraguay, Peru, Trinidad & Tobago, Venezuela",
         -15.8, -47.9, 100, -15.800449555, -47.900388478, 96.635388046},
    };
    // Length of one degree on a circle with the WGS 84 equatorial radius, about 111319 m. It is
    // used for latitude too, which is close enough when the differences are around a metre.
    const double metresPerDegree = 6378137.0 * std::numbers::pi / 180.0;
    for (const Case& c : cases) {
        DatumTransform t;
        ASSERT_EQ(t.setFromTo(datum(c.name, c.ellipsoid, c.region), defaultWGS84Datum()), 0) << c.name;
        const GeoPos q = t.transform(GeoPos(c.lat, c.lon, true, c.height));
        const double north = (q.getLat() - c.wgsLat) * metresPerDegree;
        // Circles of latitude shrink towards the poles, so the longitude difference is scaled by
        // the cosine of the latitude. At 55 degrees the factor is about 0.574, or some 63.9 km to
        // the degree.
        const double east = (q.getLon() - c.wgsLon) * metresPerDegree * std::cos(c.lat * std::numbers::pi / 180.0);
        // North and east are combined into one horizontal distance, so the limit of a metre
        // applies to the whole offset and not to each direction separately.
        EXPECT_LT(std::hypot(north, east), 1.0) << c.name;
        EXPECT_NEAR(q.getHeight(), c.wgsHeight, 1.0) << c.name;
    }
}

TEST(DatumTransformTest, European1950WorkedExampleAndItsReverse) {
    const Datum e50 = datum("European 1950", "International 1924", kDatumE50Long);
    // Each object works in one direction only, so the way back needs a second one with the datums
    // swapped.
    DatumTransform toWgs, fromWgs;
    ASSERT_EQ(toWgs.setFromTo(e50, defaultWGS84Datum()), 0);
    ASSERT_EQ(fromWgs.setFromTo(defaultWGS84Datum(), e50), 0);
    const GeoPos start(55.0, 12.0);
    const GeoPos wgs = toWgs.transform(start);
    // 55 - 54.99938 = 0.00062 degrees, times about 111319 m gives the 69 m. The tolerance of
    // 0.000005 degrees is a little over half a metre.
    EXPECT_NEAR(wgs.getLat(), 54.99938, 0.000005);  // about 69 m south
    EXPECT_NEAR(wgs.getLon(), 11.99878, 0.000005);  // about 77 m west
    EXPECT_NEAR(wgs.getHeight(), 30.0, 1.0);
    // The shifted position goes in with the height of about 30 m that the first shift gave it, not
    // with the height of the start.
    const GeoPos back = fromWgs.transform(wgs);
    // Uses the equatorial radius of International 1924, the ellipsoid that the returned position
    // refers to.
    const double metresPerDegree = 6378388.0 * std::numbers::pi / 180.0;
    // The way back has to hit the start within a centimetre in each direction, far tighter than
    // the metre allowed against the reference values.
    EXPECT_LT(std::fabs(back.getLat() - 55.0) * metresPerDegree, 0.01);
    EXPECT_LT(std::fabs(back.getLon() - 12.0) * metresPerDegree * std::cos(55 * std::numbers::pi / 180), 0.01);
}

TEST(DatumTransformTest, PolesAreClampedWithoutFailure) {
    DatumTransform t;
    ASSERT_EQ(t.setFromTo(datum("European 1950", "International 1924", kDatumE50Long), defaultWGS84Datum()), 0);
    // The Molodensky longitude shift divides by the cosine of the latitude, which is practically
    // zero at both poles. The quotient can become huge, so the longitude is checked to be finite
    // and within 180 degrees, and the latitude must not pass 90.
    for (double lat : {90.0, -90.0}) {
        const GeoPos q = t.transform(GeoPos(lat, 0));
        EXPECT_LE(std::fabs(q.getLat()), 90.0);
        EXPECT_TRUE(std::isfinite(q.getLon()));
        EXPECT_LE(std::fabs(q.getLon()), 180.0);
    }
}

} // namespace
