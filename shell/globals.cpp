/*
 * Holds the handles and paths that start-up fills, plus two fixed names.
 */
#include "kestro.h"

HAB hab = 0;
HINI hIni = 0;
CHAR szProgramDir[CCHMAXPATH] = "";
CHAR szDosSupport[CCHMAXPATH] = "";
const CHAR szProductName[] = "Cratewise";
const CHAR szAppName[] = "Kestro";
