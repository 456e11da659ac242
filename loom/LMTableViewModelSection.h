#pragma once

#include "loom/LMModelSection.h"

// A section of a table model: optional header and footer titles and the row objects.
class LMTableViewModelSection : public LMModelSection<LMTableViewModelSection> {};
