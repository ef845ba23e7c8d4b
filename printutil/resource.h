// Resource identifiers of Pictopress.
#pragma once

#define IDD_CANCEL 101
#define IDC_NOW_PRINTING 1000
#define IDC_FILE_NAME 1001
