#pragma once

// The state-holder container: include this to declare or use holders.
#include "state/async_node.h"
#include "state/async_value.h"
#include "state/container.h"
#include "state/family.h"
#include "state/future_provider.h"
#include "state/notifier_provider.h"
#include "state/provider.h"
#include "state/ref.h"
#include "state/stream_provider.h"
#include "state/subscription.h"
#include "state/weak_container.h"
