#include "gridora/ui/touch_sprite.h"

#include <string>

#include "engine2d/input/EventDispatcher.h"
#include "engine2d/input/Touch.h"

namespace gridora {

using engine2d::Color3B;
using engine2d::Event;
using engine2d::Node;
using engine2d::Rect;
using engine2d::Sprite;
using engine2d::Touch;
using engine2d::Vec2;

namespace {

constexpr int NORMAL_IMAGE_Z = -30;
constexpr int SELECTED_IMAGE_Z = -20;
constexpr int DISABLED_IMAGE_Z = -10;

constexpr std::uint8_t PRESSED_OPACITY = 200;
constexpr Color3B DISABLED_TINT(55, 55, 55);
constexpr std::uint8_t DISABLED_OPACITY = 196;

// Sprite::create for files, Sprite::createWithSpriteFrameName for cached frames.
using PictureFactory = Sprite* (*)(const std::string& name);

Node* pictureOrNone(const char* name, PictureFactory makePicture) {
    return name == nullptr ? nullptr : makePicture(name);
}

TouchSprite* fromPictures(const char* normal, const char* selected, const char* disabled,
                          PictureFactory makePicture) {
    return TouchSprite::createWithNodes(pictureOrNone(normal, makePicture),
                                        pictureOrNone(selected, makePicture),
                                        pictureOrNone(disabled, makePicture));
}

void show(Node* image, bool visible) {
    if (image != nullptr) {
        image->setVisible(visible);
    }
}

}  // namespace

TouchSprite::TouchSprite() {
    auto* listener = engine2d::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    touchListener_ = listener;
}

TouchSprite::~TouchSprite() {
    getEventDispatcher()->removeEventListener(touchListener_.get());
}

TouchSprite* TouchSprite::create(const char* normal, const char* selected, const char* disabled) {
    return fromPictures(normal, selected, disabled, &Sprite::create);
}

TouchSprite* TouchSprite::createWithSpriteFrameName(const char* normal, const char* selected,
                                                    const char* disabled) {
    return fromPictures(normal, selected, disabled, &Sprite::createWithSpriteFrameName);
}

TouchSprite* TouchSprite::createWithNodes(Node* normal, Node* selected, Node* disabled) {
    auto* sprite = new TouchSprite();
    return engine2d::autoreleased(sprite, sprite->initWithNormalSprite(normal, selected, disabled));
}

bool TouchSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled) {
    replaceImage(normalImage_, normal, NORMAL_IMAGE_Z, NORMAL_IMAGE_TAG);
    replaceImage(selectedImage_, selected, SELECTED_IMAGE_Z, SELECTED_IMAGE_TAG);
    replaceImage(disabledImage_, disabled, DISABLED_IMAGE_Z, DISABLED_IMAGE_TAG);
    setContentSize(normal != nullptr ? normal->getContentSize() : engine2d::Size());
    show(normalImage_, true);
    show(selectedImage_, false);
    show(disabledImage_, false);
    setEnabled(true);
    selected_ = false;
    return true;
}

// --- images -----------------------------------------------------------------------------------

void TouchSprite::replaceImage(Node*& slot, Node* image, int zOrder, int tag) {
    Node* old = slot;
    slot = image;
    if (image != nullptr) {
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(Vec2(0, 0));
        addChild(image, zOrder, tag);
    }
    if (old != nullptr) {
        removeChild(old, true);
    }
}

void TouchSprite::setNormalImage(Node* image) {
    if (image == normalImage_) {
        return;
    }
    replaceImage(normalImage_, image, NORMAL_IMAGE_Z, NORMAL_IMAGE_TAG);
    setContentSize(image != nullptr ? image->getContentSize() : engine2d::Size());
    updateImagesVisibility();
}

void TouchSprite::setSelectedImage(Node* image) {
    // The current image again would be added twice.
    if (image == normalImage_ || image == selectedImage_) {
        return;
    }
    replaceImage(selectedImage_, image, SELECTED_IMAGE_Z, SELECTED_IMAGE_TAG);
    updateImagesVisibility();
}

void TouchSprite::setDisabledImage(Node* image) {
    if (image == normalImage_ || image == disabledImage_) {
        return;
    }
    replaceImage(disabledImage_, image, DISABLED_IMAGE_Z, DISABLED_IMAGE_TAG);
    updateImagesVisibility();
}

Sprite* TouchSprite::copyOfNormalPicture() const {
    const auto* picture = dynamic_cast<const Sprite*>(normalImage_);
    if (picture == nullptr || picture->getTexture() == nullptr) {
        return nullptr;
    }
    return Sprite::createWithTexture(picture->getTexture(), picture->getTextureRect());
}

void TouchSprite::setSelectedImageAutoCreate() {
    Sprite* pressed = copyOfNormalPicture();
    const float width = pressed != nullptr ? pressed->getContentSize().width : 0;
    if (width <= 0) {
        return;
    }
    pressed->setScale((width - 1) / width);
    pressed->setOpacity(PRESSED_OPACITY);
    setSelectedImage(pressed);
}

void TouchSprite::setDisabledImageAutoCreate() {
    Sprite* disabled = copyOfNormalPicture();
    if (disabled == nullptr) {
        return;
    }
    disabled->setColor(DISABLED_TINT);
    disabled->setOpacity(DISABLED_OPACITY);
    setDisabledImage(disabled);
}

// --- looks ------------------------------------------------------------------------------------

void TouchSprite::selected() {
    selected_ = true;
    if (normalImage_ == nullptr) {
        return;
    }
    show(disabledImage_, false);
    if (selectedImage_ != nullptr) {
        show(selectedImage_, true);
        show(normalImage_, false);
    } else {
        show(normalImage_, true);
    }
}

void TouchSprite::unselected() {
    selected_ = false;
    if (!enabled_) {
        updateImagesVisibility();
    } else if (normalImage_ != nullptr) {
        show(normalImage_, true);
        show(selectedImage_, false);
        show(disabledImage_, false);
    }
}

void TouchSprite::setEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    updateImagesVisibility();
}

void TouchSprite::updateImagesVisibility() {
    const bool disabledLook = !enabled_ && disabledImage_ != nullptr;
    show(normalImage_, !disabledLook);
    show(selectedImage_, false);
    show(disabledImage_, disabledLook);
}

void TouchSprite::setOpacity(std::uint8_t opacity) {
    Sprite::setOpacity(opacity);
    for (Node* image : {normalImage_, selectedImage_, disabledImage_}) {
        if (image != nullptr) {
            image->setOpacity(opacity);
        }
    }
}

void TouchSprite::setColor(const Color3B& color) {
    Sprite::setColor(color);
    for (Node* image : {normalImage_, selectedImage_, disabledImage_}) {
        if (image != nullptr) {
            image->setColor(color);
        }
    }
}

// --- touches ----------------------------------------------------------------------------------

bool TouchSprite::containsTouchLocation(const Touch* touch) const {
    const engine2d::Size& size = getContentSize();
    if (size.width <= 0 || size.height <= 0) {
        return false;  // no picture, no area: not even the point where it stands
    }
    const Vec2& anchor = getAnchorPoint();
    const Rect area(-size.width * anchor.x, -size.height * anchor.y, size.width, size.height);
    return area.containsPoint(convertTouchToNodeSpaceAR(touch));
}

bool TouchSprite::getIsParentVisible(const Node* node) {
    if (node == nullptr) {
        return false;
    }
    for (; node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    return true;
}

bool TouchSprite::reactsToTouches() const {
    return touchEnabled_ && enabled_ && isVisible() && getIsParentVisible(this);
}

bool TouchSprite::OnClick(TouchSprite* sender, Touch* touch, tagCLICK_EVENT_ID eventId, int tag,
                          bool inside) {
    return callback_ ? callback_(sender, touch, eventId, tag, inside) : false;
}

bool TouchSprite::onTouchBegan(Touch* touch, Event* /*event*/) {
    const engine2d::RefPtr<TouchSprite> keep = this;  // the handler may remove its button
    eventId_ = CLICK_EVENT_BEGAN;
    const int tag = getTag();
    if (!containsTouchLocation(touch) || !reactsToTouches() ||
        !OnClick(this, touch, eventId_, tag, true)) {
        return false;
    }
    selected();
    return true;
}

void TouchSprite::onTouchMoved(Touch* touch, Event* /*event*/) {
    const engine2d::RefPtr<TouchSprite> keep = this;  // the handler may remove its button
    eventId_ = CLICK_EVENT_MOVED;
    const int tag = getTag();
    const bool inside = containsTouchLocation(touch);
    if (inside) {
        selected();
    } else {
        unselected();
    }
    if (reactsToTouches()) {
        OnClick(this, touch, eventId_, tag, inside);
    }
}

void TouchSprite::onTouchEnded(Touch* touch, Event* /*event*/) {
    const engine2d::RefPtr<TouchSprite> keep = this;  // the handler may remove its button
    eventId_ = CLICK_EVENT_ENDED;
    const int tag = getTag();
    const bool inside = containsTouchLocation(touch);
    if (reactsToTouches()) {
        unselected();
        OnClick(this, touch, eventId_, tag, inside);
    }
}

void TouchSprite::onEnter() {
    Sprite::onEnter();
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_.get(), this);
}

void TouchSprite::onExit() {
    getEventDispatcher()->removeEventListener(touchListener_.get());
    Sprite::onExit();
}

}  // namespace gridora
