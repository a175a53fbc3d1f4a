// The coordinates and elevations that GPX 1.1 takes, read as text: its
// schema's xsd:decimal, latitudeType (-90 to 90) and longitudeType (-180 to
// 180, 180 itself excluded). Texts are never converted to numbers: the
// conversion commands leave out what these refuse, and the writer never
// writes it.
#pragma once

#include <string>
#include <string_view>

namespace marovel {

// An optional sign, then digits with at most one "." among them and at least
// one digit, no exponent, and at most 24 digits besides the leading zeros
// (the XML Schema standard asks every validator for 18, libxml2 takes 24).
// Blanks, tabs and line breaks around it are taken, as the schema takes
// them; nothing else is.
bool IsGpxDecimal(std::string_view text);

// A number written with an exponent ("e" or "E", as in -8.81745695386e-17),
// written at out in plain decimal form: the digits of the mantissa moved by
// the exponent, exactly, and where that takes more digits than IsGpxDecimal
// takes, rounded to as many (the digits past them are far below a
// millimetre). False, with out untouched, for a text that is no such number
// or whose plain form would need more than 40 digits.
bool WritePlainDecimal(std::string_view text, std::string& out);

// text itself, or its plain form written at buffer when it is a number with
// an exponent (see WritePlainDecimal).
std::string_view PlainDecimal(std::string_view text, std::string& buffer);

// A decimal from -90 to 90.
bool IsGpxLatitude(std::string_view text);

// A decimal from -180 to 180. The schema's range stops short of 180, which
// is the meridian of -180: is180 tells whether it is 180 itself (180,
// +180.0, ...), which GPX writes as -180.
bool IsGpxLongitude(std::string_view text, bool& is180);
bool IsGpxLongitude(std::string_view text);

}  // namespace marovel
