/*
 * Reads and writes single settings under szAppName in the profile hIni refers to, keeping no copy
 * of its own.
 */
#include "profile.h"

#include <cstdio>

#include "kestro.h"

PSZ QuerySettingString(PCSZ pszKey, PCSZ pszDefault, PSZ pszBuffer) {
  pszBuffer[0] = '\0';
  PrfQueryProfileString(hIni, szAppName, pszKey, pszDefault, pszBuffer, CCHSETTING);
  pszBuffer[CCHSETTING - 1] = '\0';
  return pszBuffer;
}

LONG QuerySettingInt(PCSZ pszKey, LONG lDefault) {
  return PrfQueryProfileInt(hIni, szAppName, pszKey, lDefault);
}

BOOL WriteSettingString(PCSZ pszKey, PCSZ pszText) {
  return PrfWriteProfileString(hIni, szAppName, pszKey, pszText);
}

BOOL WriteSettingInt(PCSZ pszKey, LONG lValue) {
  // Room enough: the longest value, -2147483648, takes 11 characters and the NUL.
  CHAR szValue[16];
  std::snprintf(szValue, sizeof szValue, "%d", static_cast<int>(lValue));
  return PrfWriteProfileString(hIni, szAppName, pszKey, szValue);
}
