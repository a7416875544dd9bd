// Resource ids of VLPEXT32.
#pragma once

#define IDS_GROUP_LABEL 1
