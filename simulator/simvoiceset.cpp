#include "simvoiceset.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace {

// Voice layouts (voice kinds) of the definition set.
constexpr int kNormal = 0;
constexpr int kDrum = 1;

constexpr int kNameLength = 10;
constexpr char kNameParameter[] = "Voice Name";      // "Voice Name1" .. "Voice Name10"
constexpr char kCategoryParameter[] = "Voice Main Category";
constexpr char kElementSwitch[] = "Assign";          // of an element's first block: 1 sounds

// Voice names by main category (the value of the main-category parameter); each is at most
// eight characters, so that a blank and a digit still fit the ten name characters.
const std::array<QList<const char*>, 17> kNames = {{
    {},
    {"Grand", "Upright", "Stage Pn", "Soft Pno", "Bright"},
    {"Tine EP", "FM Keys", "Clav", "Harpsi", "Vibes", "Glass EP"},
    {"Drawbar", "Jazz Org", "Perc Org", "Church", "Reed Org"},
    {"Nylon Gt", "Steel Gt", "Clean Gt", "Muted Gt", "Crunch"},
    {"Finger", "Pick Bs", "Fretless", "Slap Bs", "Sub Bass"},
    {"Strings", "Solo Vln", "Pizz Str", "Slow Str", "Cellos"},
    {"Brass", "Trumpet", "Trombone", "Horns", "Brass Sx"},
    {"Tenor Sx", "Alto Sax", "Oboe", "Clarinet", "Flute"},
    {"Saw Lead", "Sq Lead", "Sine Ld", "Sync Ld", "Vox Lead"},
    {"Warm Pad", "Air Pad", "Choir Pd", "Sweep Pd", "Dark Pad"},
    {"Pluck", "Bell Seq", "Motion", "Chords", "Arp Comp"},
    {"Timpani", "Steel Dr", "Tabla", "Mallets", "Cymbals"},
    {"Std Kit", "Room Kit", "Elec Kit", "Brush Kt", "Orch Kit"},
    {"Wind FX", "Sea FX", "Laser", "Noise Ht"},
    {"Split Bs", "Layer Pn", "Combi"},
    {"Seq Loop", "Phrase", "Pattern"},
}};
constexpr int kDrumCategory = 13;

// Values within which a parameter of the blocks whose names match is chosen; the parameter's
// own range narrows them further.
struct Rule {
    const char* block;
    const char* parameter;
    int low;
    int high;
};
const Rule kRules[] = {
    // Each element of a normal voice: a wave, a level, an amplitude envelope that rises, falls
    // and sustains, and a low-pass filter whose envelope opens and closes.
    {"^Elm\\dGenPitch$", "Wave Number", 1, 1859},
    {"^Elm\\dGenPitch$", "Pan", 40, 88},
    {"^Elm\\dAmp$", "Level", 80, 115},
    {"^Elm\\dAmp$", "AEGAttack Time", 0, 40},
    {"^Elm\\dAmp$", "AEGDecay1 Time", 20, 70},
    {"^Elm\\dAmp$", "AEGDecay2 Time", 40, 100},
    {"^Elm\\dAmp$", "AEGRelease Time", 20, 80},
    {"^Elm\\dAmp$", "AEGInit Level", 0, 0},
    {"^Elm\\dAmp$", "AEGAttack Level", 110, 127},
    {"^Elm\\dAmp$", "AEGDecay1 Level", 80, 105},
    {"^Elm\\dAmp$", "AEGDecay2 Level", 50, 80},
    {"^Elm\\dFilter$", "Filter Type", 0, 5},
    {"^Elm\\dFilter$", "Filter Cutoff Freq", 100, 230},
    {"^Elm\\dFilter$", "Filter Resonance", 0, 40},
    {"^Elm\\dFilter$", "FEGHold Time", 0, 10},
    {"^Elm\\dFilter$", "FEGAttack Time", 5, 40},
    {"^Elm\\dFilter$", "FEGDecay1 Time", 20, 60},
    {"^Elm\\dFilter$", "FEGDecay2 Time", 40, 90},
    {"^Elm\\dFilter$", "FEGRelease Time", 20, 70},
    {"^Elm\\dFilter$", "FEGHold Level", 0, 30},
    {"^Elm\\dFilter$", "FEGAttack Level", 110, 127},
    {"^Elm\\dFilter$", "FEGDecay1 Level", 70, 100},
    {"^Elm\\dFilter$", "FEGDecay2 Level", 50, 80},
    {"^Elm\\dFilter$", "FEGRelease Level", 0, 20},
    {"^Elm\\dFilter$", "FEGDepth", 72, 110},
    // Each key of a drum kit: a wave (not a voice), a level, a decaying envelope, an open filter.
    {"^DrmKey", "Wave Type", 0, 0},
    {"^DrmKey", "Wave Number", 1, 1023},
    {"^DrmKey", "Level", 70, 120},
    {"^DrmKey", "Pan", 34, 94},
    {"^DrmKey", "AEGAttack Time", 0, 10},
    {"^DrmKey", "AEGDecay1 Time", 30, 80},
    {"^DrmKey", "AEGDecay2 Time", 40, 100},
    {"^DrmKey", "AEGDecay1 Level", 40, 100},
    {"^DrmKey", "Filter Cutoff Freq", 150, 255},
};

// SplitMix64: small, and the same numbers on every platform.
class Random {
public:
    explicit Random(quint64 seed) : m_state(seed) {}
    quint64 Next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A number from low to high, both included.
    int Between(int low, int high)
    {
        return high <= low ? low : low + static_cast<int>(Next() % quint64(high - low + 1));
    }

private:
    quint64 m_state;
};

// What the seed decides for one parameter of a voice layout.
struct Step {
    enum Kind { NameCharacter, Category, ElementSwitch, Ranged };
    Kind kind = Ranged;
    const SimMemoryMap::NamedParameter* parameter = nullptr;
    int offset = 0;     // of the parameter's first byte in the voice
    int argument = 0;   // name position, element number (from 1) or rule
};

// The steps of a voice layout, in layout order: one for each parameter that the name, the
// category, the element switches or a rule decide.
QList<Step> Plan(const SimMemoryMap& map, const SimMemoryMap::VoiceLayout& layout)
{
    static const QRegularExpression elementBlock(QStringLiteral("^Elm(\\d)GenPitch$"));
    QList<QRegularExpression> ruleBlocks;
    for (const Rule& rule : kRules)
        ruleBlocks.append(QRegularExpression(QLatin1String(rule.block)));
    QList<Step> steps;
    for (const SimMemoryMap::VoiceBlock& part : layout.blocks) {
        const SimMemoryMap::Block& block = map.Blocks().at(part.block);
        const QString blockName = QString::fromLatin1(block.name);
        const QRegularExpressionMatch element = elementBlock.match(blockName);
        for (const SimMemoryMap::NamedParameter& parameter : block.parameters) {
            if (parameter.offset < part.blockOffset
                || parameter.offset + parameter.size > part.blockOffset + part.size)
                continue;
            Step step;
            step.parameter = &parameter;
            step.offset = part.offset + parameter.offset - part.blockOffset;
            const QByteArray& name = parameter.name;
            if (name.startsWith(kNameParameter)) {
                step.kind = Step::NameCharacter;
                step.argument = name.mid(int(sizeof kNameParameter) - 1).toInt() - 1;
                if (step.argument < 0 || step.argument >= kNameLength)
                    continue;
            } else if (name == kCategoryParameter) {
                step.kind = Step::Category;
            } else if (element.hasMatch() && name == kElementSwitch) {
                step.kind = Step::ElementSwitch;
                step.argument = element.captured(1).toInt();
            } else {
                step.argument = -1;
                for (int r = 0; r < int(std::size(kRules)); ++r) {
                    if (name == kRules[r].parameter
                        && ruleBlocks.at(r).match(blockName).hasMatch()) {
                        step.argument = r;
                        break;
                    }
                }
                if (step.argument < 0)
                    continue;
            }
            steps.append(step);
        }
    }
    return steps;
}

// Writes `value`, kept within the parameter's range, into the voice.
void Write(QByteArray& voice, const Step& step, int value)
{
    const SimMemoryMap::NamedParameter& parameter = *step.parameter;
    if (parameter.size > 2 || step.offset + parameter.size > voice.size())
        return;   // wider parameters hold several numbers (bank and program): left as they are
    value = std::clamp(value, SimMemoryMap::SevenBitNumber(parameter.low),
                       SimMemoryMap::SevenBitNumber(parameter.high));
    for (int k = parameter.size - 1; k >= 0; --k, value >>= 7)
        voice[step.offset + k] = static_cast<char>(value & 0x7F);
}

QByteArray Name(int category, Random& random)
{
    const QList<const char*>& names = kNames.at(category);
    const char* base = names.at(random.Between(0, int(names.size()) - 1));
    const QByteArray name = QByteArray(base) + ' ' + QByteArray::number(random.Between(1, 9));
    return name.left(kNameLength);
}

int Category(int layout, Random& random)
{
    if (layout == kDrum)
        return kDrumCategory;
    if (layout != kNormal)
        return random.Between(1, kDrumCategory - 1);
    const int category = random.Between(1, int(kNames.size()) - 2);   // neither "--" nor drums
    return category >= kDrumCategory ? category + 1 : category;
}

QByteArray Voice(int layout, const QList<Step>& plan, const QByteArray& defaults, Random& random)
{
    QByteArray voice = defaults;
    const int category = Category(layout, random);
    const QByteArray name = Name(category, random).leftJustified(kNameLength, ' ');
    const int elements = random.Between(2, 4);   // the first elements sound, the others are off
    for (const Step& step : plan) {
        switch (step.kind) {
        case Step::NameCharacter:
            Write(voice, step, static_cast<uint8_t>(name.at(step.argument)));
            break;
        case Step::Category:
            Write(voice, step, category);
            break;
        case Step::ElementSwitch:
            Write(voice, step, step.argument <= elements ? 1 : 0);
            break;
        case Step::Ranged: {
            const Rule& rule = kRules[step.argument];
            Write(voice, step, random.Between(rule.low, rule.high));
            break;
        }
        }
    }
    return voice;
}

} // namespace

namespace SimVoiceSet {

QList<QList<QByteArray>> Make(const SimMemoryMap& map, quint32 seed)
{
    QList<QByteArray> defaults;
    QList<QList<Step>> plans;
    for (const SimMemoryMap::VoiceLayout& layout : map.Layouts()) {
        QByteArray voice;
        for (const SimMemoryMap::VoiceBlock& block : layout.blocks)
            voice += map.Blocks().at(block.block).defaults.mid(block.blockOffset, block.size);
        defaults.append(voice);
        plans.append(Plan(map, layout));
    }
    QList<QList<QByteArray>> banks;
    for (qsizetype b = 0; b < map.Banks().size(); ++b) {
        const int layout = map.Banks().at(b).layout;
        // Each bank draws from its own sequence, so that banks do not change one another.
        Random random(quint64(seed) << 32 | quint64(b));
        QList<QByteArray> voices;
        for (int v = 0; v < map.Banks().at(b).voices; ++v)
            voices.append(Voice(layout, plans.at(layout), defaults.at(layout), random));
        banks.append(voices);
    }
    return banks;
}

} // namespace SimVoiceSet
