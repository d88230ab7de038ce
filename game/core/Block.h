#pragma once

#include "engine/scene/GameObject.h"

namespace tessaro {

// On the root of every block and block template.
class Block : public engine::Behaviour<Block> {
 public:
  int id = 0;                                 // the template it was copied from
  engine::Ref<engine::GameObject> coinOrDia;  // the pickup lying on it, none once destroyed
};

// Marks diamond and coin objects; no behaviour.
class DiamondAndCoins : public engine::Behaviour<DiamondAndCoins> {};

}  // namespace tessaro
