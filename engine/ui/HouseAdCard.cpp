/*
 * Each update polls the world's HouseAds and switches the countdown, close and skip parts to
 * match, while the button operations are forwarded to that same service.
 */
#include "engine/ui/HouseAdCard.h"

#include <cmath>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/platform/AdService.h"
#include "engine/ui/UiText.h"

namespace qb {

HouseAds* HouseAdCard::service() const { return world().subsystem<HouseAds>(); }

void HouseAdCard::Close() {
  if (HouseAds* s = service()) s->close();
}

void HouseAdCard::Skip() {
  if (HouseAds* s = service()) s->skip();
}

void HouseAdCard::update() {
  HouseAds* s = service();
  // Without a service this reads as zero, so the countdown hides and the close button shows.
  const float left = s ? s->remaining() : 0.0f;
  if (UiText* t = countdown.get()) {
    t->gameObject().setActive(left > 0.0f);
    // Rounding up keeps a visible label at 1 or more: 0.2 seconds left still shows 1.
    t->setText(std::to_string(static_cast<int>(std::ceil(left))));
  }
  if (GameObject* c = closeButton.get()) c->setActive(left <= 0.0f);
  if (GameObject* k = skipButton.get()) k->setActive(s && s->canSkip());
}

void HouseAdCard::registerClass(ComponentRegistry& r) {
  r.add<HouseAdCard>("HouseAdCard")
      .field("countdown", &HouseAdCard::countdown)
      .field("closeButton", &HouseAdCard::closeButton)
      .field("skipButton", &HouseAdCard::skipButton)
      .op("Close", &HouseAdCard::Close)
      .op("Skip", &HouseAdCard::Skip);
}

}  // namespace qb
