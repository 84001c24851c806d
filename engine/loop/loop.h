// Everything of engine/loop: the frame driver, time, routines and messages.
#pragma once

#include "engine/loop/messages.h"
#include "engine/loop/routine.h"
#include "engine/loop/routine_scheduler.h"
#include "engine/loop/runtime.h"
#include "engine/loop/time.h"
