// Resources of the list view tests.
#pragma once

#define IDM_TEST_POPUP 300

#define ID_TEST_OPEN 40001
#define ID_TEST_REMOVE 40002
