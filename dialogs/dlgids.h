// Resource numbers of the dialog templates, as the show routines and the
// resource files name them.
#pragma once

#define idw_NewArchive 100
#define idw_AddFiles 10
#define idw_DeleteFiles 20
#define idw_ExtractFiles 40
#define idw_Settings 50
#define idw_Archivers 60
#define idw_About 90
