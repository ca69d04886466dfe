#include "gridora/ui/pop_layer.h"

#include <algorithm>

#include "engine2d/scene/Scale9Sprite.h"
#include "gridora/util/ztutils.h"

namespace gridora {

using engine2d::Color3B;
using engine2d::Color4B;
using engine2d::Label;
using engine2d::Node;
using engine2d::Size;
using engine2d::Vec2;

namespace {

constexpr Color4B DIMMING(0, 0, 0, 100);
constexpr float DEFAULT_WIDTH = 400;
constexpr float DEFAULT_HEIGHT = 280;
constexpr Vec2 SCREEN_CENTRE(240, 400);
// The panel's picture and its stretchable centre (pixels from its top left).
constexpr char PANEL_IMAGE[] = "common/popup.png";
constexpr engine2d::Rect PANEL_CAP_INSETS(21, 21, 6, 6);
constexpr char CLOSE_IMAGE[] = "common/popup_close.png";
// From the panel's top right corner to the close button's lower-left corner.
constexpr float CLOSE_INSET = 26;
// The message sits in the panel less a margin of 21 on each side, and 40 above the centre.
constexpr float MESSAGE_MARGIN = 42;
constexpr float MESSAGE_ORIGIN = 31;
constexpr float MESSAGE_RAISE = 40;
constexpr float MESSAGE_FONT_SIZE = 20;

constexpr int BACKGROUND_Z = 5;
constexpr int MESSAGE_Z = 7;
constexpr int YES_Z = 20;
constexpr int NO_Z = 30;
constexpr int OK_Z = 40;
constexpr int CLOSE_Z = 100;
constexpr Color3B PRESSED_TINT(200, 200, 200);

}  // namespace

Node* makePopupPanel() {
    if (Node* panel = engine2d::Scale9Sprite::create(PANEL_IMAGE, PANEL_CAP_INSETS)) {
        return panel;
    }
    Node* box = Node::create();
    box->setAnchorPoint(Vec2(0.5f, 0.5f));
    return box;
}

PopLayer* PopLayer::create() {
    auto* popup = new PopLayer();
    return engine2d::autoreleased(popup, popup->init());
}

PopLayer::~PopLayer() {
    answerIfDestroyedOpen(dismiss_);
}

bool PopLayer::init() {
    if (!ZtLayer::initWithColor(DIMMING)) {
        return false;
    }
    panel_ = makePopupPanel();
    panel_->setPosition(SCREEN_CENTRE);
    addChild(panel_);

    closeButton_ = makeCloseButton(CLOSE_IMAGE);
    closeButton_->setAnchorPoint(Vec2(0, 0));
    panel_->addChild(closeButton_, CLOSE_Z);

    message_ = Label::createWithSystemFont("", "", MESSAGE_FONT_SIZE, Size(),
                                           engine2d::TextHAlignment::Center,
                                           engine2d::TextVAlignment::Center);
    message_->setTextColor(Color4B(0, 0, 0, 255));
    panel_->addChild(message_, MESSAGE_Z);

    setPopSize(DEFAULT_WIDTH, DEFAULT_HEIGHT);
    return true;
}

void PopLayer::setPopSize(float width, float height) {
    popSize_ = Size(width, height);
    panel_->setContentSize(popSize_);
    closeButton_->setPosition(width - CLOSE_INSET, height - CLOSE_INSET);
    message_->setPosition(width / 2, height / 2 + MESSAGE_RAISE);
    message_->setWidth(width - MESSAGE_MARGIN);
}

void PopLayer::setMessage(const std::string& text) {
    // Every message comes from a text table or the game-data server, questions, notices and
    // errors alike.
    message_->setString(ztutils::withLineBreaks(text));
}

void PopLayer::setMessagePositionX(float fraction) {
    const float f = std::clamp(fraction, 0.0f, 1.0f);
    message_->setPositionX(f * (popSize_.width - MESSAGE_MARGIN) + MESSAGE_ORIGIN);
}

void PopLayer::setMessagePositionY(float fraction) {
    const float f = std::clamp(fraction, 0.0f, 1.0f);
    message_->setPositionY(f * (popSize_.height - MESSAGE_MARGIN) + MESSAGE_ORIGIN);
}

void PopLayer::setMessageColor(const Color3B& color) {
    message_->setTextColor(Color4B(color.r, color.g, color.b, 255));
}

void PopLayer::setMessageDimension(float width, float height) {
    message_->setDimensions(width, height);
}

void PopLayer::setMessageLabel(Label* label) {
    if (label == nullptr || label == message_) {
        return;
    }
    label->setPosition(message_->getPosition());
    panel_->removeChild(message_, true);
    message_ = label;
    panel_->addChild(message_, MESSAGE_Z);
}

void PopLayer::hide_Back_Btn() {
    closeButton_->setVisible(false);
}

void PopLayer::hide_Back_Img() {
    panel_->setOpacity(0);
}

void PopLayer::setBackground(Node* image, float fx, float fy) {
    if (image == nullptr) {
        return;
    }
    image->setPosition(fx * popSize_.width, fy * popSize_.height);
    panel_->addChild(image, BACKGROUND_Z);
}

const PopLayer::Answer PopLayer::YES_ANSWER{&PopLayer::yes_, &PopLayer::onClick_Yes, YES_Z};
const PopLayer::Answer PopLayer::NO_ANSWER{&PopLayer::no_, &PopLayer::onClick_No, NO_Z};
const PopLayer::Answer PopLayer::OK_ANSWER{&PopLayer::ok_, &PopLayer::onClick_Ok, OK_Z};

TouchSprite* PopLayer::addAnswerButton(const Answer& answer, PopCallback callback,
                                       ButtonFactory factory, const char* image,
                                       const char* pressed, float x, float y) {
    this->*answer.callback = std::move(callback);
    TouchSprite* button =
        makeAnswerButton(factory, image, pressed, x, y, answer.handler, PRESSED_TINT);
    panel_->addChild(button, answer.zOrder);
    return button;
}

TouchSprite* PopLayer::addYesBtn(const char* image, float x, float y, PopCallback callback) {
    return addYesBtn(image, nullptr, x, y, std::move(callback));
}

TouchSprite* PopLayer::addYesBtn(const char* image, const char* pressed, float x, float y,
                                 PopCallback callback) {
    return addAnswerButton(YES_ANSWER, std::move(callback), &TouchSprite::create, image, pressed, x,
                           y);
}

TouchSprite* PopLayer::addYesBtnWithSpriteFrameName(const char* frame, float x, float y,
                                                    PopCallback callback) {
    return addYesBtnWithSpriteFrameName(frame, nullptr, x, y, std::move(callback));
}

TouchSprite* PopLayer::addYesBtnWithSpriteFrameName(const char* frame, const char* pressed, float x,
                                                    float y, PopCallback callback) {
    return addAnswerButton(YES_ANSWER, std::move(callback), &TouchSprite::createWithSpriteFrameName,
                           frame, pressed, x, y);
}

TouchSprite* PopLayer::addNoBtn(const char* image, float x, float y, PopCallback callback) {
    return addNoBtn(image, nullptr, x, y, std::move(callback));
}

TouchSprite* PopLayer::addNoBtn(const char* image, const char* pressed, float x, float y,
                                PopCallback callback) {
    return addAnswerButton(NO_ANSWER, std::move(callback), &TouchSprite::create, image, pressed, x,
                           y);
}

TouchSprite* PopLayer::addNoBtnWithSpriteFrameName(const char* frame, float x, float y,
                                                   PopCallback callback) {
    return addNoBtnWithSpriteFrameName(frame, nullptr, x, y, std::move(callback));
}

TouchSprite* PopLayer::addNoBtnWithSpriteFrameName(const char* frame, const char* pressed, float x,
                                                   float y, PopCallback callback) {
    return addAnswerButton(NO_ANSWER, std::move(callback), &TouchSprite::createWithSpriteFrameName,
                           frame, pressed, x, y);
}

TouchSprite* PopLayer::addOkBtn(const char* image, float x, float y, PopCallback callback) {
    return addOkBtn(image, nullptr, x, y, std::move(callback));
}

TouchSprite* PopLayer::addOkBtn(const char* image, const char* pressed, float x, float y,
                                PopCallback callback) {
    return addAnswerButton(OK_ANSWER, std::move(callback), &TouchSprite::create, image, pressed, x,
                           y);
}

TouchSprite* PopLayer::addOkBtnWithSpriteFrameName(const char* frame, float x, float y,
                                                   PopCallback callback) {
    return addOkBtnWithSpriteFrameName(frame, nullptr, x, y, std::move(callback));
}

TouchSprite* PopLayer::addOkBtnWithSpriteFrameName(const char* frame, const char* pressed, float x,
                                                   float y, PopCallback callback) {
    return addAnswerButton(OK_ANSWER, std::move(callback), &TouchSprite::createWithSpriteFrameName,
                           frame, pressed, x, y);
}

}  // namespace gridora
