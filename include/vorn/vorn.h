/* vorn: the whole exported interface, one header per family. */
#ifndef VORN_VORN_H
#define VORN_VORN_H

#include "frame.h"
#include "matchkey.h"
#include "standardizer.h"
#include "matcher.h"
#include "index.h"

#endif
