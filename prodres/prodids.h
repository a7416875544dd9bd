// Ids of the product identity texts in VLPROD32's string table. Programs read them from the
// library by name, or through the configuration store's GetProductString with the same ids.
#pragma once

#define PROD_NAME             1   // product name
#define PROD_VERSION          2   // version text of the About boxes
#define PROD_RELEASE_DATE     3   // release date of the About boxes
#define PROD_RELEASE_LABEL    4   // release label of the About boxes
#define PROD_IDENTITY_CODE    5   // product id; appended to the instance window properties
#define PROD_REGISTRY_PATH    6   // key path under HKEY_LOCAL_MACHINE, ends in a backslash
#define PROD_NAME_REGISTERED  7   // product name with the registered sign
#define PROD_EDITION          9   // edition word appended to the product name
#define PROD_FULL_TITLE      14   // full title with edition and version
