/*
 * Converts between Unix seconds and the packed DOS date and time of ZIP headers, in UTC both ways.
 */
#include "archive/zip_format.h"

#include <time.h>

namespace tarvenix::zip {

DosDateTime ToDosDateTime(int64_t unix_seconds) {
  // 1980-01-01 00:00:00 and 2107-12-31 23:59:58 UTC bound what DOS fields hold.
  constexpr int64_t kFirst = 315532800;
  constexpr int64_t kLast = 4354819198;
  // Clamping comes first because a year before 1980 would make the shifted year negative.
  if (unix_seconds < kFirst) unix_seconds = kFirst;
  if (unix_seconds > kLast) unix_seconds = kLast;
  time_t t = static_cast<time_t>(unix_seconds);
  struct tm tm {};
  gmtime_r(&t, &tm);
  DosDateTime dos;
  dos.time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  // For 2024-03-15 this is 44 << 9 | 3 << 5 | 15 = 22639.
  dos.date = static_cast<uint16_t>(((tm.tm_year + 1900 - 1980) << 9) | ((tm.tm_mon + 1) << 5) |
                                   tm.tm_mday);
  return dos;
}

int64_t FromDosDateTime(DosDateTime dos) {
  struct tm tm {};
  tm.tm_year = ((dos.date >> 9) & 0x7f) + 1980 - 1900;
  // tm_mon counts from 0, so a stored month of 0 becomes -1, which timegm turns into December of
  // the previous year.
  tm.tm_mon = ((dos.date >> 5) & 0x0f) - 1;
  tm.tm_mday = dos.date & 0x1f;
  tm.tm_hour = (dos.time >> 11) & 0x1f;
  tm.tm_min = (dos.time >> 5) & 0x3f;
  tm.tm_sec = (dos.time & 0x1f) * 2;
  return static_cast<int64_t>(timegm(&tm));
}

}  // namespace tarvenix::zip
