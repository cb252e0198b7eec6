// The banner's parts are build settings: each can be given on the compiler
// command line (-DORVELT_EDITION=\"...\" and so on); these are the defaults.
#include "server/version.h"

#include "base/version_number.h"

#ifndef ORVELT_EDITION
#define ORVELT_EDITION "Academic"
#endif
#ifndef ORVELT_PRODUCT
#define ORVELT_PRODUCT "Orvelt"
#endif
#ifndef ORVELT_REVISION
#define ORVELT_REVISION "1"
#endif
#ifndef ORVELT_RELEASE_MONTH
#define ORVELT_RELEASE_MONTH "December"
#endif
#ifndef ORVELT_RELEASE_YEAR
#define ORVELT_RELEASE_YEAR "2026"
#endif

std::string versionBanner() {
    return "(" ORVELT_EDITION ") " ORVELT_PRODUCT " version " ORVELT_VERSION " (rev. " ORVELT_REVISION
           "), " ORVELT_RELEASE_MONTH " " ORVELT_RELEASE_YEAR " -- server.";
}
