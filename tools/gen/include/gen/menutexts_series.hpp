/*
 * Maps text ids to English wording for a series of races, from choosing a class and a club to
 * results and purchases. One accessor returns the table, which is filled on the first call and
 * then only read. The texts are stored unformatted, so whoever uses one must supply arguments that
 * match its placeholders in number, type and order.
 */
#pragma once
// The English texts of the championship and adventure screens, the garage and the series
// tables, for the menu's Language.ini. Texts used as formats carry their placeholders:
// the garage texts the price first and the player's money second, the status text the
// club's status text first and the number of races left second.
#include <map>
#include <string>

namespace gen {

// None of these ids occurs in options_texts() or quick_race_texts(), so adding this table to
// either overwrites nothing. A new id should be checked against both to keep that true.
inline const std::map<std::string, std::string>& series_texts()
{
    // Numbers go into the %s places as strings: with LT_TXT_CB_USA's text and "3", LT_MSG_ADSTATUS
    // reads "Team USA wants the title back. 3 races to go." LT_GRG_EURO is the exception, its %d
    // needs an int. LT_MSG_ADSTATUS2 takes one string, and LT_GRG_UPGRADE4 none, unlike the three
    // upgrade texts before it. Swapping the two %s of a garage text would show the money as the
    // price. The +50 and +10 of the nitro texts are plain characters and follow no value in the
    // code.
    static const std::map<std::string, std::string> t = {
        {"LT_TRACKTIME", "Time"},
        {"LT_MSG_CHAMPIONSHIP", "Choose the class of your championship."},
        {"LT_INF_CC_STANDARD", "Standard cars: solid, honest and forgiving."},
        {"LT_INF_CC_ATV", "ATVs: off the road and over the hills."},
        {"LT_INF_CC_SPORT", "Sports cars: fast, light and nervous."},
        {"LT_CB_USA", "Team USA"},
        {"LT_CB_JAPAN", "Team Japan"},
        {"LT_CB_RUSSIA", "Team Russia"},
        {"LT_CB_GERMANY", "Team Germany"},
        {"LT_CB_ENGLAND", "Team England"},
        {"LT_CB_FRANCE", "Team France"},
        {"LT_CB_ITALY", "Team Italy"},
        {"LT_CB_HOLLAND", "Team Holland"},
        {"LT_TXT_CB_USA", "Team USA wants the title back."},
        {"LT_TXT_CB_JAPAN", "Team Japan counts on precision."},
        {"LT_TXT_CB_RUSSIA", "Team Russia never gives up."},
        {"LT_TXT_CB_GERMANY", "Team Germany races like clockwork."},
        {"LT_TXT_CB_ENGLAND", "Team England keeps a cool head."},
        {"LT_TXT_CB_FRANCE", "Team France races with flair."},
        {"LT_TXT_CB_ITALY", "Team Italy lives for speed."},
        {"LT_TXT_CB_HOLLAND", "Team Holland is the surprise of the season."},
        {"LT_INF_CB_USA", "Big engines and a big heart."},
        {"LT_INF_CB_JAPAN", "Light cars, tuned to perfection."},
        {"LT_INF_CB_RUSSIA", "Tough cars for tough roads."},
        {"LT_INF_CB_GERMANY", "Engineering first, then speed."},
        {"LT_INF_CB_ENGLAND", "Old school, quick on the bends."},
        {"LT_INF_CB_FRANCE", "Clever cars with a quick start."},
        {"LT_INF_CB_ITALY", "Pure speed, a little fragile."},
        {"LT_INF_CB_HOLLAND", "Newcomers with nothing to lose."},
        {"LT_MSG_ADSTATUS", "%s %s races to go."},
        {"LT_MSG_ADSTATUS2", "The last race: beat them all for %s!"},
        {"LT_RESTART", "Restart"},
        {"LT_MSG_CH_YOUWON", "You won the race!"},
        {"LT_MSG_CH_QUALIFIED", "You qualified. %s won the race."},
        {"LT_MSG_CH_NOT_QUALIFIED", "You did not qualify. %s won the race."},
        {"LT_MSG_AD_YOUWON", "You won the race!"},
        {"LT_MSG_AD_QUALIFIED", "You qualified. %s won the race."},
        {"LT_MSG_AD_NOT_QUALIFIED", "You did not qualify. %s won the race."},
        {"LT_MSG_GAMEHIGHSCORE", "Your result made the high scores!"},
        {"LT_GRG_ASKREPAIR", "What will you buy for the next race?"},
        {"LT_GRG_KOPEN", "Buy"},
        {"LT_GRG_EURO", "%d euro"},
        {"LT_GRG_NITROLARGE", "A large nitro refill (+50) for %s euro. You have %s euro."},
        {"LT_GRG_NITROSMALL", "A small nitro refill (+10) for %s euro. You have %s euro."},
        {"LT_GRG_REPAIRSMALL", "A small repair for %s euro. You have %s euro."},
        {"LT_GRG_REPAIRLARGE", "A large repair for %s euro. You have %s euro."},
        {"LT_GRG_UPGRADE1", "Upgrade to stage 1 for %s euro. You have %s euro."},
        {"LT_GRG_UPGRADE2", "Upgrade to stage 2 for %s euro. You have %s euro."},
        {"LT_GRG_UPGRADE3", "Upgrade to stage 3 for %s euro. You have %s euro."},
        {"LT_GRG_UPGRADE4", "Your car is fully upgraded."},
    };
    // The first call completes the table before this line is reached, even when several threads
    // call at once, since a local static is initialised under the language's own guard.
    return t;
}

} // namespace gen
