// Resource ids of the edit and picker tests.
#pragma once

#define IDD_EDITHOST 500

#define IDC_PASSWORD 1611
#define IDC_PHONE 1612
#define IDC_LINKED 1613
#define IDC_LINKCHECK 1614
#define IDC_NOTES 1615
#define IDC_OTHER_BUTTON 1616
#define IDC_PLAIN 1617
#define IDC_LOGO 1047
#define IDC_DOCUMENT 1048
#define IDC_FILECOMBO 1049
