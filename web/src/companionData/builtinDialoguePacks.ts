// The seven packs that need no file: three come with a skin while its link is on, four are
// switched on by the user. The texts live in dialoguePacks.json.
import type { BilingualText, CompanionEmotion, CompanionScene, DialogueLine, LineLength } from './companionProfile';
import packData from './dialoguePacks.json';
import { PACK_FORMAT, type DialoguePack, type DialogueWhen } from './dialoguePackFormat';
import type { SkinId } from '../catalogues/skins';

export interface BuiltinPackLine extends DialogueLine {
  when?: DialogueWhen;
}

export interface BuiltinDialoguePack extends Omit<DialoguePack, 'dialogue' | 'description'> {
  description: BilingualText;
  dialogue: BuiltinPackLine[];
}

type LineRecord = {
  id: string;
  scenes: string[];
  emotions: string[];
  length: string;
  text: BilingualText;
  weight?: number;
  cooldownMs?: number;
  minQuietMs?: number;
  when?: DialogueWhen;
};
type PackRecord = { id: string; name: BilingualText; description: BilingualText; dialogue: LineRecord[] };

/** A built-in line; what it does not state gets weight 1.35, a 15-minute cooldown and no quiet time. */
export function makePackLine(record: LineRecord): BuiltinPackLine {
  const line: BuiltinPackLine = {
    id: record.id,
    scenes: record.scenes as CompanionScene[],
    emotions: record.emotions as CompanionEmotion[],
    length: record.length as LineLength,
    text: { 'zh-CN': record.text['zh-CN'], en: record.text.en },
    weight: record.weight ?? 1.35,
    cooldownMs: record.cooldownMs ?? 900_000,
    minQuietMs: record.minQuietMs ?? 0,
  };
  if (record.when) line.when = record.when;
  return line;
}

function buildPack(record: PackRecord, lines: readonly LineRecord[] = record.dialogue): BuiltinDialoguePack {
  return {
    format: PACK_FORMAT,
    id: record.id,
    name: record.name,
    description: record.description,
    builtin: true,
    dialogue: lines.map(makePackLine),
  };
}

const skinRecords = packData.skinPacks as Record<'qingci' | 'jinli' | 'shanhai', PackRecord>;
const selectableRecords = packData.selectablePacks as PackRecord[];

/** The skin-bound micro-packs; the skin classic has none. */
export const skinDialoguePacks: Readonly<Partial<Record<SkinId, BuiltinDialoguePack>>> = Object.freeze({
  qingci: buildPack(skinRecords.qingci),
  jinli: buildPack(skinRecords.jinli),
  shanhai: buildPack(skinRecords.shanhai),
});

// The classical collection is the twelve skin lines under ids of its own, so muting or starring
// one copy leaves the other alone.
const collectionLines = [skinRecords.qingci, skinRecords.jinli, skinRecords.shanhai].flatMap((pack) =>
  pack.dialogue.map((line) => ({ ...line, id: `guochao.${line.id}` })),
);

/** The packs the user can switch on, in display order. */
export const builtinDialoguePacks: readonly BuiltinDialoguePack[] = Object.freeze(
  selectableRecords.map((record) =>
    record.id === 'pack.guochao_elegance' ? buildPack(record, collectionLines) : buildPack(record),
  ),
);
