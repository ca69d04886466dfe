"""Words drawn on pictures, per art folder (en, kor, ja)."""

LANGS = ("en", "kor", "ja")

WORDS = {
    "agree": {"en": "I agree", "kor": "동의합니다", "ja": "同意します"},
    "yes": {"en": "Yes", "kor": "예", "ja": "はい"},
    "no": {"en": "No", "kor": "아니오", "ja": "いいえ"},
    "done": {"en": "OK", "kor": "확인", "ja": "OK"},
    "less_time": {"en": "Less time!", "kor": "시간 단축!", "ja": "時間短縮!"},
    "continue": {"en": "Continue", "kor": "계속하기", "ja": "つづける"},
    "menu": {"en": "Menu", "kor": "메뉴", "ja": "メニュー"},
    "retry": {"en": "Retry", "kor": "다시 하기", "ja": "リトライ"},
    "sound": {"en": "Sound", "kor": "사운드", "ja": "サウンド"},
    "switch_on": {"en": "ON", "kor": "켬", "ja": "オン"},
    "switch_off": {"en": "OFF", "kor": "끔", "ja": "オフ"},
    "paused": {"en": "PAUSED", "kor": "일시 정지", "ja": "一時停止"},
    "turn": {"en": "TURN", "kor": "차례", "ja": "手番"},
    "wins": {"en": "WINS", "kor": "승리", "ja": "勝利数"},
    "best": {"en": "BEST", "kor": "최고", "ja": "ベスト"},
    "draw": {"en": "DRAW", "kor": "무승부", "ja": "引き分け"},
    "win": {"en": "WIN!", "kor": "승리!", "ja": "勝利!"},
    "lose": {"en": "LOSE", "kor": "패배", "ja": "敗北"},
    "result": {"en": "GAME OVER", "kor": "게임 종료", "ja": "ゲーム終了"},
    "game": {"en": "GAME", "kor": "게임", "ja": "ゲーム"},
    "round": {"en": "ROUND", "kor": "라운드", "ja": "ラウンド"},
    "start": {"en": "START!", "kor": "시작!", "ja": "スタート!"},
    "new": {"en": "NEW", "kor": "신기록", "ja": "新記録"},
    "place": {"en": "PLACE", "kor": "착수", "ja": "置く"},
    "player_1": {"en": "PLAYER 1", "kor": "플레이어 1", "ja": "プレイヤー1"},
    "player_2": {"en": "PLAYER 2", "kor": "플레이어 2", "ja": "プレイヤー2"},
    "you": {"en": "YOU", "kor": "나", "ja": "あなた"},
    "points": {"en": "POINTS", "kor": "점수", "ja": "ポイント"},
    "score": {"en": "SCORE", "kor": "점수", "ja": "スコア"},
    "share": {"en": "Share", "kor": "공유", "ja": "シェア"},
    "time_over": {"en": "TIME OVER", "kor": "시간 초과", "ja": "時間切れ"},
    "ui_win": {"en": "WIN", "kor": "승", "ja": "勝"},
    "ui_lose": {"en": "LOSE", "kor": "패", "ja": "敗"},
    "p1": {"en": "1P", "kor": "1P", "ja": "1P"},
    "p2": {"en": "2P", "kor": "2P", "ja": "2P"},
    "hurry": {"en": "HURRY UP!", "kor": "서둘러요!", "ja": "急いで!"},
    "gdpr_title": {"en": "Your privacy", "kor": "개인정보 보호", "ja": "プライバシー"},
    "gdpr_content": {
        "en": "We and our partners use your device data to show ads, measure them and improve "
              "the game. You can withdraw your consent at any time in the options.",
        "kor": "당사와 파트너는 광고 표시와 측정, 게임 개선을 위해 기기 데이터를 사용합니다. "
               "동의는 언제든지 옵션에서 철회할 수 있습니다.",
        "ja": "当社とパートナーは、広告の表示と測定、ゲームの改善のために端末のデータを使用します。"
              "同意はオプションからいつでも撤回できます。",
    },
    "learn_more": {"en": "Learn more", "kor": "자세히 보기", "ja": "詳しく見る"},
    "agree_continue": {"en": "Agree and continue", "kor": "동의하고 계속", "ja": "同意して続ける"},
    "keep": {"en": "Keep", "kor": "유지", "ja": "そのまま"},
    "withdraw": {"en": "Withdraw", "kor": "동의 철회", "ja": "同意を撤回"},
    "notice_title": {"en": "Withdraw consent", "kor": "동의 철회", "ja": "同意の撤回"},
    "notice_content": {
        "en": "Your consent will be withdrawn and the game will close. You will be asked again "
              "the next time you start it.",
        "kor": "동의가 철회되고 게임이 종료됩니다. 다음에 게임을 시작할 때 다시 동의 여부를 "
               "묻습니다.",
        "ja": "同意が撤回され、ゲームが終了します。次回の起動時にもう一度確認します。",
    },
    "privacy_settings": {"en": "Privacy settings", "kor": "개인정보 설정", "ja": "プライバシー設定"},
    "start_btn": {"en": "START", "kor": "시작", "ja": "スタート"},
    "vs_cpu": {"en": "vs CPU", "kor": "컴퓨터 대전", "ja": "CPU対戦"},
    "tictactoe": {"en": "Tic-Tac-Toe", "kor": "틱택토", "ja": "三目並べ"},
    "five": {"en": "Five in a Row", "kor": "오목", "ja": "五目並べ"},
    "online": {"en": "Online", "kor": "온라인", "ja": "オンライン"},
    "free_rule": {"en": "Free rules", "kor": "자유 룰", "ja": "自由ルール"},
    "rule33": {"en": "No double-three", "kor": "쌍삼 금지", "ja": "三三禁止"},
    "more_games": {"en": "More fun games", "kor": "더 많은 게임", "ja": "ほかのゲーム"},
    "more_short": {"en": "More", "kor": "더보기", "ja": "もっと"},
    "achievements": {"en": "Awards", "kor": "업적", "ja": "実績"},
    "leaderboards": {"en": "Ranking", "kor": "순위", "ja": "ランキング"},
    "two_players": {"en": "2 Players", "kor": "2인 대전", "ja": "2人対戦"},
    "online_free": {"en": "Online: free rules", "kor": "온라인: 자유 룰", "ja": "オンライン: 自由"},
    "online_33": {"en": "Online: no 3-3", "kor": "온라인: 쌍삼 금지", "ja": "オンライン: 三三禁止"},
    "achievements_long": {"en": "Achievements", "kor": "업적", "ja": "実績"},
    "leaderboards_long": {"en": "Leaderboards", "kor": "순위표", "ja": "ランキング"},
    "invite": {"en": "Invite friends", "kor": "친구 초대", "ja": "友だちを招待"},
    "invitations": {"en": "Invitations", "kor": "받은 초대", "ja": "届いた招待"},
    "sign_in": {"en": "Sign in", "kor": "로그인", "ja": "サインイン"},
    "sign_out": {"en": "Sign out", "kor": "로그아웃", "ja": "サインアウト"},
    "play": {"en": "PLAY", "kor": "플레이", "ja": "プレイ"},
    "tip_free_title": {"en": "Free rules", "kor": "자유 룰", "ja": "自由ルール"},
    "tip_free_body": {
        "en": "Line up five stones in a row, across, down or diagonally, before your opponent "
              "does. Every move is allowed for both players.",
        "kor": "상대보다 먼저 가로, 세로 또는 대각선으로 돌 다섯 개를 나란히 놓으세요. "
               "두 플레이어 모두 모든 수를 둘 수 있습니다.",
        "ja": "相手より先に、縦・横・斜めのどれかに石を五つ並べましょう。"
              "どちらのプレイヤーもすべての手を打てます。",
    },
    "tip_33_title": {"en": "No double-three", "kor": "쌍삼 금지", "ja": "三三禁止"},
    "tip_33_body": {
        "en": "Line up five stones in a row to win. The first player (X) may not make a move "
              "that opens two rows of three at once. Forbidden points are marked on the board.",
        "kor": "돌 다섯 개를 나란히 놓으면 승리합니다. 먼저 두는 플레이어(X)는 열린 삼을 "
               "동시에 두 개 만드는 수를 둘 수 없습니다. 금지된 자리는 판에 표시됩니다.",
        "ja": "石を五つ並べると勝ちです。先手(X)は、開いた三を同時に二つ作る手を打てません。"
              "禁じ手の場所は盤に表示されます。",
    },
    "tip_five_wins": {"en": "five in a row wins", "kor": "다섯 개를 이으면 승리", "ja": "五つ並べば勝ち"},
    "tip_forbidden": {"en": "forbidden for X", "kor": "X 금지", "ja": "Xは禁止"},
}


def word(key, lang):
    return WORDS[key][lang]
