#include "gridora/ui/gdpr_pop_layer.h"

#include "engine2d/scene/Director.h"
#include "engine2d/scene/Layer.h"
#include "engine2d/scene/Sprite.h"

namespace gridora {

using engine2d::Color3B;
using engine2d::Node;
using engine2d::Vec2;

namespace {

constexpr char BOARD_IMAGE[] = "gdpr/board.webp";
constexpr char CLOSE_IMAGE[] = "gdpr/bt_close.webp";
constexpr Vec2 SCREEN_CENTRE(240, 400);
constexpr Vec2 CLOSE_POSITION(410, 412);
constexpr int CLOSE_Z = 100;
constexpr engine2d::Color4B SHADE(0, 0, 0, 196);
constexpr float SHADE_WIDTH = 480;
constexpr float SHADE_HEIGHT = 800;
constexpr Color3B PRESSED_TINT(125, 147, 185);

// The board's picture, or an empty board when it is missing, so the buttons still work.
Node* makeBoard() {
    if (Node* board = engine2d::Sprite::create(BOARD_IMAGE)) {
        return board;
    }
    Node* board = Node::create();
    board->setAnchorPoint(Vec2(0.5f, 0.5f));
    return board;
}

}  // namespace

GdprPopLayer* GdprPopLayer::create() {
    auto* popup = new GdprPopLayer();
    return engine2d::autoreleased(popup, popup->init());
}

GdprPopLayer::~GdprPopLayer() {
    answerIfDestroyedOpen(no_);
}

bool GdprPopLayer::init() {
    if (!ZtLayer::init()) {
        return false;
    }
    const engine2d::Director* director = engine2d::Director::getInstance();
    const Vec2 visibleCentre =
        director->getVisibleOrigin() +
        Vec2(director->getVisibleSize().width / 2, director->getVisibleSize().height / 2);
    auto* shade = engine2d::LayerColor::create(SHADE, SHADE_WIDTH, SHADE_HEIGHT);
    shade->setPosition(visibleCentre - Vec2(SHADE_WIDTH / 2, SHADE_HEIGHT / 2));
    addChild(shade);

    board_ = makeBoard();
    board_->setPosition(SCREEN_CENTRE);
    addChild(board_);

    closeButton_ = makeCloseButton(CLOSE_IMAGE);
    closeButton_->setPosition(CLOSE_POSITION);
    board_->addChild(closeButton_, CLOSE_Z);
    return true;
}

TouchSprite* GdprPopLayer::addBoardButton(const char* image, float x, float y,
                                          ClickHandler<PopupBase> handler) {
    TouchSprite* button =
        makeAnswerButton(&TouchSprite::create, image, nullptr, x, y, handler, PRESSED_TINT);
    board_->addChild(button);
    return button;
}

TouchSprite* GdprPopLayer::addYesBtn(const char* image, float x, float y, PopCallback callback) {
    yes_ = std::move(callback);
    return addBoardButton(image, x, y, &GdprPopLayer::onClick_Yes);
}

TouchSprite* GdprPopLayer::addNoBtn(const char* image, float x, float y, PopCallback callback) {
    no_ = std::move(callback);
    return addBoardButton(image, x, y, &GdprPopLayer::onClick_No);
}

TouchSprite* GdprPopLayer::addOkBtn(const char* image, float x, float y, PopCallback callback) {
    ok_ = std::move(callback);
    return addBoardButton(image, x, y, &GdprPopLayer::onClick_Ok);
}

TouchSprite* GdprPopLayer::addExtraBtn(const char* image, float x, float y, PopCallback callback) {
    extra_ = std::move(callback);
    return addBoardButton(image, x, y,
                          static_cast<ClickHandler<PopupBase>>(&GdprPopLayer::onClick_Extra));
}

bool GdprPopLayer::onClick_Extra(TouchSprite* /*sender*/, engine2d::Touch* /*touch*/,
                                 tagCLICK_EVENT_ID eventId, int /*tag*/, bool inside) {
    return press(eventId, inside, extra_, false);
}

void GdprPopLayer::hide_CloseX_Btn() {
    closeButton_->setVisible(false);
}

}  // namespace gridora
