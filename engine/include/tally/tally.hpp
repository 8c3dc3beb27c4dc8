// The tally engine: settlement, settling up and the number, text and date conversions.
#pragma once

#include "tally/date_time.hpp"
#include "tally/number_format.hpp"
#include "tally/number_parse.hpp"
#include "tally/settle_up.hpp"
#include "tally/settlement.hpp"
