#pragma once

// For headers that only name the type; the readers and writers are in json.h.
#include <nlohmann/json_fwd.hpp>

using Json = nlohmann::ordered_json;
