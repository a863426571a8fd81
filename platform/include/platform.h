// The platform's public API: everything the program calls.
#ifndef KELVO_PLATFORM_H
#define KELVO_PLATFORM_H

#include "platform/types.h"
#include "platform/kernel.h"
#include "platform/graphics.h"
#include "platform/window.h"
#include "platform/resource.h"

#endif
