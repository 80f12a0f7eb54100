#pragma once
// Allocation-free paths for the commonest conversions of the report texts (TO_CHAR of a date with a
// numeric format such as 'DD/MM/YYYY' or 'DDMMYY', TO_DATE of 'dd/mm/yyyy'). Each returns false when
// the input is outside what it handles; the caller then takes the general path of oracle_format,
// which gives the same result (or Oracle's error).

#include <cstddef>

namespace hostdb::bridge::fast {

// Longest text toCharDate writes (the format is limited to 32 bytes).
constexpr int kMaxDateText = 64;

// TO_CHAR(days, format) for formats made of DD, MM, YYYY, YY, HH24, MI, SS (upper case) and ASCII
// punctuation. Writes the text to out (kMaxDateText bytes) and its length to outLen.
bool toCharDate(double days, const char *format, int formatLen, char *out, int &outLen);

// TO_CHAR(integer, format) for formats made only of 9s and 0s ('999999', '0000'), optionally after FM:
// a sign position, blanks for leading 9s, zeros from the first 0, '#' when the number does not fit.
// out must hold formatLen + 1 bytes.
bool toCharInteger(long long v, const char *format, int formatLen, char *out, int &outLen);

// TO_DATE(text, 'DD/MM/YYYY') for exactly two digits, a punctuation mark, two digits, a punctuation
// mark and four digits, forming a valid date.
bool toDateDefault(const char *text, int len, double &days);

} // namespace hostdb::bridge::fast
