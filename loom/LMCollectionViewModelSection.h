#pragma once

#include "loom/LMModelSection.h"

// A section of a collection model: optional header and footer titles and the row objects.
class LMCollectionViewModelSection : public LMModelSection<LMCollectionViewModelSection> {};
