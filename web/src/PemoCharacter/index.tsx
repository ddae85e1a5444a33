// The character on its 180 x 220 stage. A stand-in mark until the sprite renderer arrives.
export function PemoCharacter({ bubbleText }: { bubbleText?: string | null }) {
  return (
    <div className="pet-stage">
      <div className="character-placeholder" title={bubbleText ?? undefined}>
        汀禾
      </div>
    </div>
  );
}
