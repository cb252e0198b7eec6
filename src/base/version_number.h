// The engine's version number, shared by the version banner and the fatal
// messages that quote it. A build setting: -DORVELT_VERSION=\"...\".
#pragma once

#ifndef ORVELT_VERSION
#define ORVELT_VERSION "0.1.0"
#endif
